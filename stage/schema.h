// The screen data that a screen kind reads, declared: which data lines it takes, their arguments
// and properties with their types and bounds. The stage checks a scene's `data { ... }` against its
// kind's schema before the screen starts, and the content check does the same for every scene, so
// that a misspelt line, an unknown property or a value out of bounds is a content error naming the
// file and line, never a surprise at run time.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "stage/node.h"

namespace stage {

struct ValueSpec {
    enum class Type { Number, Integer, Word, Text, Choice, Span, List };
    Type type = Type::Text;
    double min = 0, max = 0;
    std::vector<std::string> choices;
    size_t most = 0;       // a list: at most this many words
    bool numbers = false;  // a list of whole numbers (decimal or "0x" hexadecimal) within [min, max]

    static ValueSpec number(double lo, double hi) { return {Type::Number, lo, hi, {}}; }
    static ValueSpec integer(double lo, double hi) { return {Type::Integer, lo, hi, {}}; }
    static ValueSpec word() { return {Type::Word, 0, 0, {}}; }  // a name or short token
    static constexpr size_t kMaxWord = 100;
    static ValueSpec text() { return {Type::Text, 0, 0, {}}; }  // any text, quoted or bare
    static ValueSpec choice(std::vector<std::string> c) { return {Type::Choice, 0, 0, std::move(c)}; }
    static ValueSpec yesno() { return choice({"yes", "no", "true", "false"}); }
    // An index or an index range, "5" or "0-8", each index within [lo, hi].
    static ValueSpec span(double lo, double hi) { return {Type::Span, lo, hi, {}}; }
    // A text of at most `most` words ("1 2 3", "a1 a4").
    static ValueSpec list(size_t most) { return {Type::List, 0, 0, {}, most}; }
    // A text of at most `most` whole numbers, each within [lo, hi] ("2 6 3", "0xFF0000 0x00FF00").
    static ValueSpec numberList(size_t most, double lo, double hi) { return {Type::List, lo, hi, {}, most, true}; }

    // Empty when the value fits, else what is wrong with it.
    std::string check(const Value& v) const;
};

// The first and last index of a span value checked by ValueSpec::span ("5" is 5 to 5).
std::pair<int, int> readSpan(const std::string& text);

class LineSpec {
public:
    explicit LineSpec(std::string kind = {}) : kind_(std::move(kind)) {}
    // Positional arguments in order; the first `required` of them must be given.
    LineSpec& arg(ValueSpec v) {
        args_.push_back(std::move(v));
        return *this;
    }
    LineSpec& requireArgs(size_t n) {
        required_ = n;
        return *this;
    }
    LineSpec& prop(const std::string& key, ValueSpec v, bool required = false) {
        props_[key] = {std::move(v), required};
        return *this;
    }
    // The line may be given more than once, up to `most` times.
    LineSpec& many(size_t most = kManyLines) {
        many_ = most;
        return *this;
    }
    static constexpr size_t kManyLines = 100;
    const std::string& kind() const { return kind_; }
    bool repeats() const { return many_ > 1; }
    size_t most() const { return many_; }
    void check(const Node& n, const std::string& file, std::vector<std::string>& out) const;

private:
    struct Prop {
        ValueSpec value;
        bool required = false;
    };
    std::string kind_;
    std::vector<ValueSpec> args_;
    size_t required_ = 0;
    std::map<std::string, Prop> props_;
    size_t many_ = 1;
};

class DataSchema {
public:
    LineSpec& line(const std::string& kind) {
        auto it = lines_.find(kind);
        if (it == lines_.end()) it = lines_.emplace(kind, LineSpec(kind)).first;
        return it->second;
    }
    DataSchema& merge(const DataSchema& o) {
        for (const auto& [k, l] : o.lines_) lines_[k] = l;
        return *this;
    }
    bool has(const std::string& kind) const { return lines_.count(kind) != 0; }
    // One message per problem, each "file:line:col: what".
    std::vector<std::string> check(const Node& data, const std::string& file) const;

private:
    std::map<std::string, LineSpec> lines_;
};

}  // namespace stage
