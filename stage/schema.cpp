#include "stage/schema.h"

#include <cmath>
#include <set>

#include "stage/number.h"
#include "stage/scenedef.h"

namespace stage {

namespace {
std::string where(const std::string& file, int line, int col) {
    return file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": ";
}
std::string fmt(double v) {
    if (v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}
bool readIndex(const std::string& s, double& out) {
    if (s.empty() || s.size() > 9) return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}
// A whole number written in decimal ("12", "-3") or hexadecimal ("0xFF00"), as the screens read them.
bool readWhole(const std::string& w, double& out) {
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        if (w.size() > 10 || w.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) return false;
        out = textToNumber(w);
        return true;
    }
    return readNumber(w, out) == w.size() && std::isfinite(out) && out == std::floor(out);
}
}  // namespace

std::pair<int, int> readSpan(const std::string& text) {
    size_t dash = text.find('-');
    int from = textToInt(text.substr(0, dash));
    return {from, dash == std::string::npos ? from : textToInt(text.substr(dash + 1))};
}

std::string ValueSpec::check(const Value& v) const {
    switch (type) {
    case Type::Number:
    case Type::Integer:
        if (!v.isNumber() || !std::isfinite(v.number)) return "should be a number";
        if (type == Type::Integer && v.number != std::floor(v.number)) return "should be a whole number";
        if (v.number < min || v.number > max) return "should lie between " + fmt(min) + " and " + fmt(max);
        return {};
    case Type::Word:
        if (v.text.empty()) return "should not be empty";
        if (v.text.size() > kMaxWord) return "should be a word of at most " + std::to_string(kMaxWord) + " characters";
        for (char c : v.text)
            if (c == ' ' || c == '\t' || c == '\n') return "should be one word";
        return {};
    case Type::Text:
        return {};
    case Type::Choice:
        for (const auto& c : choices)
            if (v.text == c) return {};
        {
            std::string all;
            for (const auto& c : choices) all += (all.empty() ? "" : ", ") + c;
            return "should be one of " + all;
        }
    case Type::Span: {
        std::string t = v.text;
        size_t dash = t.find('-');
        double a = 0, b = 0;
        bool ok = dash == std::string::npos ? readIndex(t, a) && readIndex(t, b)
                                            : readIndex(t.substr(0, dash), a) && readIndex(t.substr(dash + 1), b);
        if (!ok) return "should be an index or a range such as 0-8";
        if (a > b) return "should run from the lower index to the higher";
        if (a < min || b > max) return "should lie between " + fmt(min) + " and " + fmt(max);
        return {};
    }
    case Type::List: {
        std::vector<std::string> words = splitWords(v.text);
        if (words.size() > most) return "should list at most " + std::to_string(most) + " entries";
        if (!numbers) return {};
        for (const auto& w : words) {
            double d = 0;
            std::string shown = w.size() > 24 ? w.substr(0, 24) + "..." : w;
            if (!readWhole(w, d)) return "should list whole numbers, not '" + shown + "'";
            if (d < min || d > max) return "should list numbers between " + fmt(min) + " and " + fmt(max) + ", not " + shown;
        }
        return {};
    }
    }
    return {};
}

void LineSpec::check(const Node& n, const std::string& file, std::vector<std::string>& out) const {
    std::string at = where(file, n.line, n.col);
    if (n.args.size() < required_)
        out.push_back(at + "'" + kind_ + "' needs " + std::to_string(required_) + " argument(s)");
    if (n.args.size() > args_.size())
        out.push_back(at + "'" + kind_ + "' takes at most " + std::to_string(args_.size()) + " argument(s)");
    for (size_t i = 0; i < n.args.size() && i < args_.size(); ++i) {
        std::string why = args_[i].check(n.args[i]);
        if (!why.empty())
            out.push_back(where(file, n.args[i].line, n.args[i].col) + "argument " + std::to_string(i + 1) + " of '" +
                          kind_ + "' " + why);
    }
    std::set<std::string> seen;
    for (const auto& [key, v] : n.props) {
        auto it = props_.find(key);
        if (it == props_.end()) {
            out.push_back(where(file, v.line, v.col) + "'" + kind_ + "' has no property '" + key + "'");
            continue;
        }
        if (!seen.insert(key).second) out.push_back(where(file, v.line, v.col) + "'" + key + "' is given twice");
        std::string why = it->second.value.check(v);
        if (!why.empty()) out.push_back(where(file, v.line, v.col) + "'" + key + "' of '" + kind_ + "' " + why);
    }
    for (const auto& [key, p] : props_)
        if (p.required && !seen.count(key)) out.push_back(at + "'" + kind_ + "' needs " + key + "=");
    if (!n.children.empty()) out.push_back(at + "'" + kind_ + "' takes no block");
}

std::vector<std::string> DataSchema::check(const Node& data, const std::string& file) const {
    std::vector<std::string> out;
    std::map<std::string, size_t> seen;
    for (const Node& n : data.children) {
        auto it = lines_.find(n.kind);
        if (it == lines_.end()) {
            out.push_back(where(file, n.line, n.col) + "this screen kind reads no data line '" + n.kind + "'");
            continue;
        }
        size_t times = ++seen[n.kind];
        if (times == 2 && !it->second.repeats())
            out.push_back(where(file, n.line, n.col) + "'" + n.kind + "' is given twice");
        else if (times == it->second.most() + 1 && it->second.repeats())
            out.push_back(where(file, n.line, n.col) + "'" + n.kind + "' is given more than " +
                          std::to_string(it->second.most()) + " times");
        it->second.check(n, file, out);
    }
    return out;
}

}  // namespace stage
