/*
 * Checks data nodes against declared line formats, turns accepted values into typed ones, and
 * writes the same declarations out as Markdown. A DataSchema keeps a LineSpec for each kind of
 * line, and a LineSpec keeps a ValueSpec for each argument and property. Checking runs down that
 * chain and gathers problems instead of stopping at the first. The functions in `value` pair a
 * ValueSpec with a reader and a printer; the readers do not validate, so the check has to come
 * first. dataReference walks the declarations to build the tables, and withReference puts them
 * between two markers in a document.
 */
#include "stage/schema.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "stage/number.h"
#include "stage/scenedef.h"

namespace stage {

namespace {
std::string where(const std::string& file, int line, int col) {
    return file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": ";
}
// Whole numbers lose their decimals in messages: 8 gives "8", while 0.5 gives "0.500000". The 1e15
// limit keeps the cast to `long long` in range, and infinities fall through to the last line.
std::string fmt(double v) {
    if (v == std::floor(v) && std::abs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}
// A number as the data reference shows it: the shortest text that reads back as the same number.
std::string shortest(double v) {
    // Fixed notation can need over 300 characters, for very large and very small doubles alike;
    // 400 holds any of them.
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : fmt(v);
}
// Digits only, so an empty text or a sign is refused. Nine digits at most keeps the result below
// 1e9, which fits an int. After a refusal `out` may hold a partial value.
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
        // Ten characters are "0x" and eight digits, so the largest value is 0xFFFFFFFF, or
        // 4294967295. A bare "0x" does not enter this branch.
        if (w.size() > 10 || w.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) return false;
        out = textToNumber(w);
        return true;
    }
    // The number must use up the whole word, so trailing characters, as in "12a", make it fail.
    return readNumber(w, out) == w.size() && std::isfinite(out) && out == std::floor(out);
}
}  // namespace

// "0-8" gives {0, 8} and "5" gives {5, 5}. Nothing is validated here: the text should already have
// passed the Span check, which rules out empty halves and reversed ranges.
std::pair<int, int> readSpan(const std::string& text) {
    size_t dash = text.find('-');
    int from = textToInt(text.substr(0, dash));
    return {from, dash == std::string::npos ? from : textToInt(text.substr(dash + 1))};
}

// Returns an empty string when the value fits, otherwise the first broken rule as a phrase
// starting with "should". The caller puts the name of the argument or property in front of it.
std::string ValueSpec::check(const Value& v) const {
    switch (type) {
    case Type::Number:
    case Type::Integer:
        // Finiteness has to be tested before the range: every comparison with NaN is false, so NaN
        // would pass the test against min and max. Both limits are themselves allowed.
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
        // A lone index is read into both ends, so the order and range tests below serve both
        // forms: "5" becomes a = b = 5, while "8-0" gives a = 8 and b = 0 and is refused.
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
        // For a list of plain words only the number of entries is limited.
        if (!numbers) return {};
        for (const auto& w : words) {
            // The named words are let through before any attempt to read a number, so they are
            // exempt from the range as well.
            if (std::find(choices.begin(), choices.end(), w) != choices.end()) continue;
            double d = 0;
            // A long entry is cut to 24 characters to keep the message short.
            std::string shown = w.size() > 24 ? w.substr(0, 24) + "..." : w;
            if (!readWhole(w, d)) return "should list whole numbers, not '" + shown + "'";
            if (d < min || d > max) return "should list numbers between " + fmt(min) + " and " + fmt(max) + ", not " + shown;
        }
        return {};
    }
    }
    return {};
}

// Declaring a key again replaces its spec but keeps its first place in the order. The count test
// must come before the assignment, which creates the entry. Returns the line itself so that
// declarations can be chained.
LineSpec& LineSpec::prop(const std::string& key, ValueSpec v, bool required, std::string shownDefault) {
    if (!props_.count(key)) propOrder_.push_back(key);
    props_[key] = {std::move(v), required, std::move(shownDefault)};
    return *this;
}

// Lists the properties in the order they were declared, which the reference table follows. The
// pointers lead into this LineSpec and must not outlive it.
std::vector<std::pair<std::string, const LineSpec::Prop*>> LineSpec::props() const {
    std::vector<std::pair<std::string, const Prop*>> v;
    for (const auto& key : propOrder_) v.emplace_back(key, &props_.at(key));
    return v;
}

// Appends every problem of one line to `out` and leaves what is already there, so a caller can
// gather several lines in one list.
void LineSpec::problems(const Node& n, std::vector<Problem>& out) const {
    bool argsFault = false;
    // With `argsSay_` set, that one message stands for all argument faults and is placed at the
    // start of the line; `argsFault` keeps it from being repeated. Three bad arguments then give
    // one problem instead of three.
    auto argProblem = [&](int line, int col, std::string what) {
        if (argsSay_.empty()) out.push_back({line, col, std::move(what)});
        else if (!argsFault) out.push_back({n.line, n.col, argsSay_});
        argsFault = true;
    };
    if (n.args.size() < required_)
        argProblem(n.line, n.col, "'" + kind_ + "' needs " + std::to_string(required_) + " argument(s)");
    if (n.args.size() > args_.size())
        argProblem(n.line, n.col, "'" + kind_ + "' takes at most " + std::to_string(args_.size()) + " argument(s)");
    // Stops at the shorter of the two lists, since missing and surplus arguments were reported by
    // count above.
    for (size_t i = 0; i < n.args.size() && i < args_.size(); ++i) {
        const ValueSpec& value = args_[i].value;
        std::string why = value.check(n.args[i]);
        if (!why.empty())
            argProblem(n.args[i].line, n.args[i].col,
                       !value.says.empty() ? value.says : "argument " + std::to_string(i + 1) + " of '" + kind_ + "' " + why);
    }
    std::set<std::string> seen;
    for (const auto& [key, v] : n.props) {
        auto it = props_.find(key);
        if (it == props_.end()) {
            out.push_back({v.line, v.col, "'" + kind_ + "' has no property '" + key + "'"});
            continue;
        }
        // A repeated key is reported and its value is still checked, so one property can yield two
        // problems.
        if (!seen.insert(key).second) out.push_back({v.line, v.col, "'" + key + "' is given twice"});
        const ValueSpec& value = it->second.value;
        std::string why = value.check(v);
        if (!why.empty()) out.push_back({v.line, v.col, !value.says.empty() ? value.says : "'" + key + "' of '" + kind_ + "' " + why});
    }
    // An absent property has no position of its own, so the message points at the start of the
    // line.
    for (const auto& [key, p] : props_)
        if (p.required && !seen.count(key)) out.push_back({n.line, n.col, "'" + kind_ + "' needs " + key + "="});
    if (!n.children.empty()) out.push_back({n.line, n.col, "'" + kind_ + "' takes no block"});
}

// Runs the full check and drops the messages, so it agrees with problems() by construction.
bool LineSpec::fits(const Node& n) const {
    std::vector<Problem> out;
    problems(n, out);
    return out.empty();
}

// Finds the line of this kind or creates an empty one at the end of the order. Asking for a kind
// already declared returns the existing spec to be extended, not a fresh one.
LineSpec& DataSchema::line(const std::string& kind) {
    auto it = lines_.find(kind);
    if (it == lines_.end()) {
        it = lines_.emplace(kind, LineSpec(kind)).first;
        order_.push_back(kind);
    }
    return it->second;
}

// Stores a copy. A kind already present is replaced but keeps its place in the order, which is why
// the count is tested before the insertion.
DataSchema& DataSchema::add(const LineSpec& l) {
    if (!lines_.count(l.kind())) order_.push_back(l.kind());
    lines_.insert_or_assign(l.kind(), l);
    return *this;
}

// Where both schemas declare a kind, the one from `o` wins; kinds new to this schema follow its
// own in the order of `o`.
DataSchema& DataSchema::merge(const DataSchema& o) {
    for (const LineSpec* l : o.lines()) add(*l);
    return *this;
}

std::vector<const LineSpec*> DataSchema::lines() const {
    std::vector<const LineSpec*> v;
    for (const auto& kind : order_) v.push_back(&lines_.at(kind));
    return v;
}

namespace {
// "'a'", "'a' and 'b'", "'a', 'b' and 'c'".
std::string quotedList(const std::vector<std::string>& words) {
    std::string s;
    for (size_t i = 0; i < words.size(); ++i)
        s += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + ("'" + words[i] + "'");
    return s;
}
}  // namespace

// Looks only at the direct children of `data`. A line of an undeclared kind gets one problem and
// no further check; the wording depends on whether the schema has a clip kind.
std::vector<Problem> DataSchema::problems(const Node& data) const {
    std::vector<Problem> out;
    std::map<std::string, size_t> seen;
    for (const Node& n : data.children) {
        auto it = lines_.find(n.kind);
        if (it == lines_.end()) {
            if (clipKind_.empty()) {
                out.push_back({n.line, n.col, "this screen kind reads no data line '" + n.kind + "'"});
            } else {
                std::string has = order_.empty() ? "no lines" : quotedList(order_) + (order_.size() == 1 ? " line" : " lines");
                out.push_back({n.line, n.col, "a " + clipKind_ + " clip's data has " + has + ", not '" + n.kind + "'"});
            }
            continue;
        }
        // The count is compared for equality, so an excess is reported once per kind: with a limit
        // of 3, the fourth line gives a message and the fifth gives none. Surplus lines still have
        // their contents checked.
        size_t times = ++seen[n.kind];
        if (times == 2 && !it->second.repeats())
            out.push_back({n.line, n.col, "'" + n.kind + "' is given twice"});
        else if (times == it->second.most() + 1 && it->second.repeats())
            out.push_back({n.line, n.col, "'" + n.kind + "' is given more than " + std::to_string(it->second.most()) + " times"});
        it->second.problems(n, out);
    }
    return out;
}

// Gives each problem as "file:line:col: what", in the order problems() found them.
std::vector<std::string> DataSchema::check(const Node& data, const std::string& file) const {
    std::vector<std::string> out;
    for (const Problem& p : problems(data)) out.push_back(where(file, p.line, p.col) + p.what);
    return out;
}

// ---- Typed declarations ---------------------------------------------------------------------

namespace value {

namespace {
// V cannot be deduced from a lambda passed as a std::function, so callers name it, as in
// `of<double>(...)`.
template <class V>
ValueOf<V> of(ValueSpec accepts, std::function<V(const Value&)> read, std::function<std::string(const V&)> show) {
    return ValueOf<V>{std::move(accepts), std::move(read), std::move(show)};
}
std::string asText(const std::string& s) { return s; }
std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const auto& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
}
}  // namespace

ValueOf<double> number(double lo, double hi) {
    return of<double>(ValueSpec::number(lo, hi), [](const Value& v) { return v.number; }, [](const double& d) { return shortest(d); });
}

ValueOf<int> integer(int lo, int hi) {
    return of<int>(ValueSpec::integer(lo, hi), [](const Value& v) { return toInt(v.number); },
                   [](const int& i) { return std::to_string(i); });
}

ValueOf<std::string> word() {
    return of<std::string>(ValueSpec::word(), [](const Value& v) { return v.text; }, asText);
}

ValueOf<std::string> text() {
    return of<std::string>(ValueSpec::text(), [](const Value& v) { return v.text; }, asText);
}

// Text other than "yes" or "true" reads as false. Printing knows just "yes" and "no", so a value
// written as "true" is shown as "yes".
ValueOf<bool> yesno() {
    return of<bool>(ValueSpec::yesno(), [](const Value& v) { return v.text == "yes" || v.text == "true"; },
                    [](const bool& b) { return std::string(b ? "yes" : "no"); });
}

ValueOf<std::string> choice(std::vector<std::string> words) {
    return of<std::string>(ValueSpec::choice(std::move(words)), [](const Value& v) { return v.text; }, asText);
}

ValueOf<Span> span(int lo, int hi) {
    return of<Span>(
        ValueSpec::span(lo, hi),
        [](const Value& v) {
            auto [from, to] = readSpan(v.text);
            // A span with equal ends is printed as a single index, so {5, 5} shows as "5" and {0,
            // 8} as "0-8"; readSpan takes both forms back.
            return Span{from, to};
        },
        [](const Span& s) { return s.from == s.to ? std::to_string(s.from) : std::to_string(s.from) + "-" + std::to_string(s.to); });
}

ValueOf<std::vector<std::string>> list(size_t most) {
    return of<std::vector<std::string>>(ValueSpec::list(most), [](const Value& v) { return splitWords(v.text); }, joined);
}

// The named words serve twice: in `choices` they let the check accept them, and in the reader they
// are skipped. With "all" as a named word, "1 all 3" reads as {1, 3}, so the result does not show
// that the word was given.
ValueOf<std::vector<int>> numberList(size_t most, int lo, int hi, std::vector<std::string> words) {
    ValueSpec accepts = ValueSpec::numberList(most, lo, hi);
    // Copied, not moved, because the reader below captures `words` too.
    accepts.choices = words;
    return of<std::vector<int>>(
        std::move(accepts),
        [words](const Value& v) {
            std::vector<int> out;
            for (const auto& w : splitWords(v.text))
                if (std::find(words.begin(), words.end(), w) == words.end()) out.push_back(textToInt(w));
            return out;
        },
        [](const std::vector<int>& v) {
            std::string s;
            for (int i : v) s += (s.empty() ? "" : " ") + std::to_string(i);
            return s;
        });
}

// A numeric value becomes a frame number with an empty label, and anything else becomes a label
// with number 0. The printer tells the two apart by the empty label.
ValueOf<FrameRef> frame() {
    return of<FrameRef>(
        ValueSpec::word(),
        [](const Value& v) { return v.isNumber() ? FrameRef{toInt(v.number), {}} : FrameRef{0, v.text}; },
        [](const FrameRef& f) { return f.label.empty() ? std::to_string(f.number) : f.label; });
}

}  // namespace value

// ---- The data reference ---------------------------------------------------------------------

const char* const kReferenceBegin =
    "<!-- The data reference: written from the kinds' declarations by `build/contentcheck "
    "--write-data-reference docs/scene-format.md`; a unit test checks that the two agree. -->\n";
// withReference searches for both markers character by character, so after a change to either one,
// documents that hold the old text no longer match.
const char* const kReferenceEnd = "<!-- End of the data reference. -->\n";

// The wording for the "takes" column of the reference. It is built from the same limits and
// choices that check() tests, so the two change together.
std::string ValueSpec::describe() const {
    std::string range = "from " + shortest(min) + " to " + shortest(max);
    switch (type) {
    case Type::Number: return "a number " + range;
    case Type::Integer: return "a whole number " + range;
    case Type::Word: return "a word";
    case Type::Text: return "a text";
    case Type::Choice: {
        // The yes/no type is a plain Choice, recognised by its list of words, and is shown by its
        // two usual spellings.
        if (choices == yesno().choices) return "`yes` or `no`";
        std::string s;
        for (size_t i = 0; i < choices.size(); ++i) s += (i == 0 ? "" : ", ") + ("`" + choices[i] + "`");
        return "one of " + s;
    }
    case Type::Span: return "an index or a range of indices " + range + " (`5`, `0-8`)";
    case Type::List: {
        if (!numbers) return "at most " + std::to_string(most) + " words";
        // With a limit of 4, a range of 0 to 9 and the word "all", this gives "at most 4 whole
        // numbers from 0 to 9, or `all`".
        std::string s = "at most " + std::to_string(most) + " whole numbers " + range;
        for (const auto& w : choices) s += ", or `" + w + "`";
        return s;
    }
    }
    return {};
}

namespace {

// Changes only an ASCII lower-case first letter; other text comes back as it was.
std::string capitalised(std::string s) {
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

// One row per argument and property of each line, or one for a line that takes nothing.
std::string table(const std::vector<const LineSpec*>& lines) {
    std::string s = "| line | argument or property | takes | default |\n|---|---|---|---|\n";
    for (const LineSpec* l : lines) {
        std::string name = "`" + l->kind() + "`" + (l->repeats() ? ", up to " + std::to_string(l->most()) + " times" : "");
        // Clearing `name` after a row leaves the first cell blank in the following rows, so the
        // line's kind is printed once. It also serves as a flag: a name still set after both loops
        // means that no row was written.
        auto row = [&](const std::string& what, const ValueSpec& v, bool required, const std::string& dflt) {
            s += "| " + name + " | " + what + " | " + v.describe() + (required ? "; must be given" : "") + " | " +
                 (dflt.empty() ? "" : "`" + dflt + "`") + " |\n";
            name.clear();
        };
        // The required arguments are the leading ones, so the index alone decides whether "must be
        // given" is added.
        for (size_t i = 0; i < l->args().size(); ++i)
            row("argument " + std::to_string(i + 1), l->args()[i].value, i < l->requiredArgs(), l->args()[i].shownDefault);
        for (const auto& [key, p] : l->props()) row("`" + key + "=`", p->value, p->required, p->shownDefault);
        if (!name.empty()) s += "| " + name + " | (nothing) | | |\n";
    }
    return s;
}

// A kind's data as the reference tells it: the shared parts it takes, then a table of its own lines.
std::string kindText(const DataSchema& d, std::vector<std::string>& parts,
                     std::map<std::string, std::vector<const LineSpec*>>& partLines) {
    std::vector<const LineSpec*> own;
    // `mine` collects the shared parts this kind uses, for its own sentence. `parts` runs on
    // across all kinds and fixes the order in which the shared sections appear.
    std::vector<std::string> mine;
    for (const LineSpec* l : d.lines()) {
        if (l->part().empty()) {
            own.push_back(l);
            continue;
        }
        if (std::find(mine.begin(), mine.end(), l->part()) == mine.end()) mine.push_back(l->part());
        if (std::find(parts.begin(), parts.end(), l->part()) == parts.end()) parts.push_back(l->part());
        // A shared line is kept once per part, matched by its kind; the first declaration met is
        // the one that reaches the table.
        auto& shared = partLines[l->part()];
        if (std::find_if(shared.begin(), shared.end(), [&](const LineSpec* s) { return s->kind() == l->kind(); }) ==
            shared.end())
            shared.push_back(l);
    }
    std::string s;
    if (own.empty() && mine.empty()) return "No data lines.\n";
    if (!mine.empty()) {
        std::string names;
        for (size_t i = 0; i < mine.size(); ++i) names += (i == 0 ? "" : i + 1 == mine.size() ? " and " : ", ") + mine[i];
        // Two parts "a" and "b" beside lines of its own give "The lines of a and b, and:",
        // followed by the table of those lines.
        s += "The lines of " + names + (own.empty() ? ".\n" : ", and:\n");
    }
    if (!own.empty()) s += (s.empty() ? "" : "\n") + table(own);
    return s;
}

std::string kindsSection(const std::vector<KindData>& kinds, const std::string& title, std::vector<std::string>& parts,
                         std::map<std::string, std::vector<const LineSpec*>>& partLines) {
    // Kinds that read the same data share a section, in the order of their first kind.
    std::vector<std::pair<std::vector<std::string>, std::string>> groups;
    for (const KindData& k : kinds) {
        // A kind without a schema is treated as one that declares no lines, so it joins the group
        // under "No data lines."
        static const DataSchema none;
        std::string text = kindText(k.schema ? *k.schema : none, parts, partLines);
        // Kinds are grouped by comparing the finished text, so two separate schemas that read
        // alike still share a section.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.second == text; });
        if (it == groups.end()) groups.push_back({{k.kind}, text});
        else it->first.push_back(k.kind);
    }
    std::string s;
    for (const auto& [names, text] : groups) {
        std::string heading;
        for (const auto& n : names) heading += (heading.empty() ? "" : ", ") + ("`" + n + "`");
        // Two clip kinds in one group give the heading "Clip kind `a`, `b`".
        s += "\n#### " + title + heading + "\n\n" + text;
    }
    return s;
}

}  // namespace

// The sections of the kinds must be built before anything is written: those calls fill `parts` and
// `partLines`, whose tables come first in the output. The schemas must stay alive for the whole
// call, as `partLines` holds pointers into them.
std::string dataReference(const std::vector<KindData>& screenKinds, const std::vector<KindData>& clipKinds) {
    std::vector<std::string> parts;
    std::map<std::string, std::vector<const LineSpec*>> partLines;
    std::string kinds = kindsSection(screenKinds, "", parts, partLines);
    std::string clips = kindsSection(clipKinds, "Clip kind ", parts, partLines);
    std::string s = kReferenceBegin;
    s += "\n### The data lines of each kind\n\n"
         "Every line, argument and property that each kind reads, as the kind declares it: what it takes,\n"
         "its default (where the kind gives one) and what must be given when the line is; the default of\n"
         "what must be given is the one taken when the whole line is left out. A line is given at most\n"
         "once unless its table says more. What the data means is told in the kind's header.\n";
    for (const auto& part : parts) s += "\n#### " + capitalised(part) + "\n\n" + table(partLines[part]);
    s += kinds + clips + "\n" + kReferenceEnd;
    return s;
}

// Replaces everything from the first marker to the end of the second, so `reference` must bring
// its own markers, as the result of dataReference does, or the next call will not find them.
// Returns an empty string if the opening marker is absent or no closing one follows it.
std::string withReference(const std::string& doc, const std::string& reference) {
    size_t from = doc.find(kReferenceBegin);
    // A missing opening marker passes its `npos` on to `to`, so the single test below covers both
    // markers.
    size_t to = from == std::string::npos ? from : doc.find(kReferenceEnd, from);
    if (to == std::string::npos) return {};
    return doc.substr(0, from) + reference + doc.substr(to + std::string(kReferenceEnd).size());
}

}  // namespace stage
