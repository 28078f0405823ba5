// The text syntax shared by scene files and symbol libraries: a tree of nodes, each with a kind,
// positional arguments, key=value properties and an optional block of children.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stage {

struct Value {
    enum class Type { Number, String, Word };
    Type type = Type::Word;
    std::string text;  // the value as written (strings unescaped)
    double number = 0;
    int line = 0, col = 0;

    bool isNumber() const { return type == Type::Number; }
};

struct Node {
    std::string kind;
    std::vector<Value> args;
    std::vector<std::pair<std::string, Value>> props;
    std::vector<Node> children;
    int line = 0, col = 0;

    const Value* prop(const std::string& key) const;
    bool has(const std::string& key) const { return prop(key) != nullptr; }
};

struct ParseError {
    std::string file;
    int line = 0, col = 0;
    std::string message;
    std::string str() const;
};

// Parses text into a list of top-level nodes. On error returns false and fills err.
bool parseNodes(const std::string& text, const std::string& fileName, std::vector<Node>& out,
                ParseError& err);

}  // namespace stage
