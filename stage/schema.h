// The screen data that a screen kind reads, declared: which data lines it takes, their arguments
// and properties with their types, bounds and defaults, and the fields they fill. The stage checks
// a scene's `data { ... }` against its kind's schema before the screen starts, and the content
// check does the same for every scene, so that a misspelt line, an unknown property or a value out
// of bounds is a content error naming the file and line, never a surprise at run time. A clip
// kind's schema checks the `data { ... }` of every symbol bound to it in the same way.
//
// A kind declares its data once, as a struct and a Schema of it, each line, argument and property
// with the kind of value it takes (its type and bounds), its default and the field it fills:
//
//   struct RevealData {
//       struct Reveal { int button = 0; std::string clip; bool byFrame = false; stage::At at; };
//       std::string prefix;
//       std::vector<Reveal> reveals;
//   };
//   stage::Schema<RevealData> s;
//   s.line("buttons").prop("prefix", &RevealData::prefix, value::word(), "btn");
//   s.lines("reveal", &RevealData::reveals)
//       .arg(&Reveal::button, value::integer(0, 200), stage::required)
//       .prop("clip", &Reveal::clip, value::word(), stage::required)
//       .prop("by", &Reveal::byFrame, value::choice<bool>({{"visible", false}, {"frame", true}}), false)
//       .at(&Reveal::at);
//
// and reads it back typed: `RevealData d = s.read(def.data)`. A reader does not check again what
// the schema holds (bounds, choices, what must be given); what only the screen can judge (an answer
// that can never be right, an element the scene lacks) stays the screen's. The same declarations
// write the data reference of docs/scene-format.md (dataReference).
//
// ValueSpec, LineSpec and DataSchema are what the schema checks with. Kinds that have not moved to
// Schema<T> yet still build a DataSchema by hand and read their values again by key
// (BaseScreen::dataText and the rest); that way stays beside Schema<T> until every kind reads
// through one, and then the hand-built declarations and the reads by key go.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "stage/node.h"

namespace stage {

// ---- What the schema checks with ------------------------------------------------------------

struct ValueSpec {
    enum class Type { Number, Integer, Word, Text, Choice, Span, List };
    Type type = Type::Text;
    double min = 0, max = 0;
    // A choice: its words. A list of numbers: the words that may stand among them ("none").
    std::vector<std::string> choices;
    size_t most = 0;       // a list: at most this many words
    bool numbers = false;  // a list of whole numbers (decimal or "0x" hexadecimal) within [min, max]
    // When given, a value that does not fit is told in these words rather than the schema's own.
    std::string says{};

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
    // What fits, in words, for the data reference ("a whole number from 1 to 5").
    std::string describe() const;
};

// The first and last index of a span value checked by ValueSpec::span ("5" is 5 to 5).
std::pair<int, int> readSpan(const std::string& text);

// A fault of a scene's data: where, and what is wrong.
struct Problem {
    int line = 0, col = 0;
    std::string what;
};

class LineSpec {
public:
    // `part`: the shared part of the screen whose line this is ("the common frame"), or none.
    explicit LineSpec(std::string kind = {}, std::string part = {}) : kind_(std::move(kind)), part_(std::move(part)) {}
    // Positional arguments in order; the first `required` of them must be given. `shownDefault`
    // is the default the data reference gives.
    LineSpec& arg(ValueSpec v, std::string shownDefault = {}) {
        args_.push_back({std::move(v), std::move(shownDefault)});
        return *this;
    }
    LineSpec& requireArgs(size_t n) {
        required_ = n;
        return *this;
    }
    LineSpec& prop(const std::string& key, ValueSpec v, bool required = false, std::string shownDefault = {});
    // The line may be given more than once, up to `most` times.
    LineSpec& many(size_t most = kManyLines) {
        many_ = most;
        return *this;
    }
    static constexpr size_t kManyLines = 100;
    // Every fault of the line's arguments (too few, too many, one that does not fit) told once, in
    // these words.
    LineSpec& argsSay(std::string what) {
        argsSay_ = std::move(what);
        return *this;
    }
    const std::string& kind() const { return kind_; }
    const std::string& part() const { return part_; }
    bool repeats() const { return many_ > 1; }
    size_t most() const { return many_; }
    void problems(const Node& n, std::vector<Problem>& out) const;
    bool fits(const Node& n) const;

    // What the line takes, for the data reference.
    struct Arg {
        ValueSpec value;
        std::string shownDefault;
    };
    struct Prop {
        ValueSpec value;
        bool required = false;
        std::string shownDefault;
    };
    const std::vector<Arg>& args() const { return args_; }
    size_t requiredArgs() const { return required_; }
    // The properties in the order they were declared.
    std::vector<std::pair<std::string, const Prop*>> props() const;

private:
    std::string kind_, part_;
    std::vector<Arg> args_;
    size_t required_ = 0;
    std::map<std::string, Prop> props_;
    std::vector<std::string> propOrder_;
    size_t many_ = 1;
    std::string argsSay_;
};

class DataSchema {
public:
    LineSpec& line(const std::string& kind);
    // A line declared elsewhere; it takes the place of one of the same kind.
    DataSchema& add(const LineSpec& l);
    DataSchema& merge(const DataSchema& o);
    bool has(const std::string& kind) const { return lines_.count(kind) != 0; }
    // The data of the clip kind `cls` (symbols bound to it), rather than of a screen kind: a line
    // it does not read is told as "a CLS clip's data has 'a' and 'b' lines, not 'c'".
    DataSchema& forClipKind(std::string cls) {
        clipKind_ = std::move(cls);
        return *this;
    }
    std::vector<Problem> problems(const Node& data) const;
    // One message per problem, each "file:line:col: what".
    std::vector<std::string> check(const Node& data, const std::string& file) const;
    // The lines in the order they were declared.
    std::vector<const LineSpec*> lines() const;

private:
    std::map<std::string, LineSpec> lines_;
    std::vector<std::string> order_;
    std::string clipKind_;
};

// ---- Typed declarations ---------------------------------------------------------------------

// Where a data line or a value stands in its file; false when it is not given.
struct At {
    int line = 0, col = 0;
    explicit operator bool() const { return line > 0; }
};

// An index range, "0-8" ("5" is 5 to 5).
struct Span {
    int from = 0, to = 0;
    bool holds(int i) const { return i >= from && i <= to; }
    bool operator==(const Span&) const = default;
};

// A frame of a timeline, given by its number or by its label.
struct FrameRef {
    int number = 0;
    std::string label;  // empty: by number
    bool operator==(const FrameRef&) const = default;
};

// A value with the text the scene writes it in and where it stands (for a message naming the
// value, or a text a screen compares as written).
template <class V>
struct Given {
    V value{};
    std::string text;
    At at;
};

// A kind of value: what it accepts and the typed value read from one that fits.
template <class V>
struct ValueOf {
    ValueSpec accepts;
    std::function<V(const Value&)> read;
    std::function<std::string(const V&)> show;  // a default, as the data reference gives it
    // The same, told in the kind's own words when a value does not fit.
    ValueOf says(std::string what) const {
        ValueOf t = *this;
        t.accepts.says = std::move(what);
        return t;
    }
};

namespace value {
ValueOf<double> number(double lo, double hi);
ValueOf<int> integer(int lo, int hi);
ValueOf<std::string> word();  // a name or short token: one word of at most ValueSpec::kMaxWord
ValueOf<std::string> text();  // any text, quoted or bare
ValueOf<bool> yesno();        // yes or true, no or false
ValueOf<std::string> choice(std::vector<std::string> words);
// One of the words, read as the value named beside it.
template <class E>
ValueOf<E> choice(std::vector<std::pair<std::string, E>> named);
ValueOf<Span> span(int lo, int hi);
ValueOf<std::vector<std::string>> list(size_t most);
// At most `most` whole numbers within [lo, hi]; any of `words` may stand among them and is passed
// over ("none").
ValueOf<std::vector<int>> numberList(size_t most, int lo, int hi, std::vector<std::string> words = {});
// A frame number ("2") or a frame label ("end", or "2" in quotes).
ValueOf<FrameRef> frame();
}  // namespace value

// The argument or property must be given whenever its line is. (Never made from `{}`, which
// stands for an empty default.)
struct Required {
    explicit constexpr Required(int) {}
};
inline constexpr Required required{0};

namespace schema_detail {
template <class M>
struct Optional : std::false_type {};
template <class M>
struct Optional<std::optional<M>> : std::true_type {};
template <class M>
struct IsGiven : std::false_type {};
template <class V>
struct IsGiven<Given<V>> : std::true_type {};

// Puts a value read from `raw` into a field that holds V, std::optional<V>, Given<V> or
// std::optional<Given<V>>.
template <class M, class V>
void put(M& field, const V& v, const Value& raw) {
    if constexpr (std::is_same_v<M, V> || std::is_same_v<M, std::optional<V>>)
        field = v;
    else if constexpr (std::is_same_v<M, Given<V>> || std::is_same_v<M, std::optional<Given<V>>>)
        field = Given<V>{v, raw.text, {raw.line, raw.col}};
    else
        static_assert(std::is_same_v<M, V>, "the field does not hold this kind of value");
}
template <class M, class V>
void putDefault(M& field, const V& v) {
    if constexpr (std::is_same_v<M, V>)
        field = v;
    else if constexpr (std::is_same_v<M, Given<V>>)
        field = Given<V>{v, {}, {}};
    else
        static_assert(std::is_same_v<M, V>, "a field with a default holds the value itself (or a Given of it)");
}
}  // namespace schema_detail

// One declared data line whose fields are members of L.
template <class L>
class Line {
public:
    explicit Line(LineSpec& decl) : decl_(decl) {}
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // The next positional argument. Without a default the field is a std::optional (or a Given),
    // empty when the argument is not given; required arguments come before the others.
    template <class M, class V>
    Line& arg(M L::*field, const ValueOf<V>& type) {
        static_assert(schema_detail::Optional<M>::value || schema_detail::IsGiven<M>::value,
                      "an argument without a default fills a std::optional or a Given");
        return addArg(field, type, std::optional<V>(), false);
    }
    template <class M, class V>
    Line& arg(M L::*field, const ValueOf<V>& type, std::type_identity_t<V> dflt) {
        static_assert(!schema_detail::Optional<M>::value, "a field with a default is no std::optional");
        return addArg(field, type, std::optional<V>(std::move(dflt)), false);
    }
    // Required; while the whole line is absent the field holds what T{} gives it (zero, empty).
    template <class M, class V>
    Line& arg(M L::*field, const ValueOf<V>& type, Required) {
        return addArg(field, type, std::optional<V>(), true);
    }
    // Required, and `dflt` when the whole line is absent.
    template <class M, class V>
    Line& arg(M L::*field, const ValueOf<V>& type, std::type_identity_t<V> dflt, Required) {
        static_assert(!schema_detail::Optional<M>::value, "a field with a default is no std::optional");
        return addArg(field, type, std::optional<V>(std::move(dflt)), true);
    }

    // A property key=value, with the same forms as arg.
    template <class M, class V>
    Line& prop(const std::string& key, M L::*field, const ValueOf<V>& type) {
        static_assert(schema_detail::Optional<M>::value || schema_detail::IsGiven<M>::value,
                      "a property without a default fills a std::optional or a Given");
        return addProp(key, field, type, std::optional<V>(), false);
    }
    template <class M, class V>
    Line& prop(const std::string& key, M L::*field, const ValueOf<V>& type, std::type_identity_t<V> dflt) {
        static_assert(!schema_detail::Optional<M>::value, "a field with a default is no std::optional");
        return addProp(key, field, type, std::optional<V>(std::move(dflt)), false);
    }
    template <class M, class V>
    Line& prop(const std::string& key, M L::*field, const ValueOf<V>& type, Required) {
        return addProp(key, field, type, std::optional<V>(), true);
    }
    template <class M, class V>
    Line& prop(const std::string& key, M L::*field, const ValueOf<V>& type, std::type_identity_t<V> dflt, Required) {
        static_assert(!schema_detail::Optional<M>::value, "a field with a default is no std::optional");
        return addProp(key, field, type, std::optional<V>(std::move(dflt)), true);
    }

    // Where the line stands in its file: a field that reads false while the line is not given.
    Line& at(At L::*field) {
        at_ = field;
        return *this;
    }
    // Every fault of the line's arguments told once, in the kind's own words.
    Line& argsSay(std::string what) {
        decl_.argsSay(std::move(what));
        return *this;
    }

    // The defaults of every field (the line is not given).
    void defaults(L& l) const {
        for (const Field& f : fields_)
            if (f.fallback) f.fallback(l);
    }
    // A line that fits: the defaults, then what it gives.
    void read(L& l, const Node& n) const {
        defaults(l);
        for (const Field& f : fields_) f.take(l, n);
        if (at_) l.*at_ = At{n.line, n.col};
    }

private:
    struct Field {
        std::function<void(L&)> fallback;
        std::function<void(L&, const Node&)> take;
    };
    template <class M, class V>
    static Field field(M L::*member, const ValueOf<V>& type, std::optional<V> dflt,
                       std::function<const Value*(const Node&)> find) {
        Field f;
        if constexpr (!schema_detail::Optional<M>::value)
            if (dflt) f.fallback = [member, d = *dflt](L& l) { schema_detail::putDefault(l.*member, d); };
        f.take = [member, read = type.read, find = std::move(find)](L& l, const Node& n) {
            if (const Value* v = find(n)) schema_detail::put(l.*member, read(*v), *v);
        };
        return f;
    }
    template <class M, class V>
    Line& addArg(M L::*member, const ValueOf<V>& type, std::optional<V> dflt, bool required) {
        size_t i = decl_.args().size();
        if (required && i > decl_.requiredArgs())
            throw std::logic_error("'" + decl_.kind() + "': a required argument follows one that may be left out");
        decl_.arg(type.accepts, dflt ? type.show(*dflt) : std::string());
        if (required) decl_.requireArgs(i + 1);
        fields_.push_back(field(member, type, std::move(dflt),
                                [i](const Node& n) { return i < n.args.size() ? &n.args[i] : nullptr; }));
        return *this;
    }
    template <class M, class V>
    Line& addProp(const std::string& key, M L::*member, const ValueOf<V>& type, std::optional<V> dflt, bool required) {
        for (const auto& p : decl_.props())
            if (p.first == key) throw std::logic_error("'" + decl_.kind() + "' declares '" + key + "' twice");
        decl_.prop(key, type.accepts, required, dflt ? type.show(*dflt) : std::string());
        fields_.push_back(field(member, type, std::move(dflt), [key](const Node& n) { return n.prop(key); }));
        return *this;
    }

    LineSpec& decl_;
    std::vector<Field> fields_;
    At L::*at_ = nullptr;
};

// The data a screen kind or a clip kind reads, declared into the fields of T. Declared once, in one
// function (a static that the kind hands out); its copies share the declarations.
template <class T>
class Schema {
public:
    // `part`: what shares these lines among kinds ("the common frame"), named in the data reference.
    explicit Schema(std::string part = {}) : part_(std::move(part)) {}

    // A line given at most once, its fields members of T ...
    Line<T>& line(const std::string& name) {
        return add<T>(name, 1, [](T& t) -> T& { return t; }, true);
    }
    // ... of T's member `sub` ...
    template <class L>
    Line<L>& line(const std::string& name, L T::*sub) {
        return add<L>(name, 1, [sub](T& t) -> L& { return t.*sub; }, true);
    }
    // ... or of a std::optional member, empty while the line is not given. (Emplaced from L{}:
    // clang takes a nested struct with member initializers for one without a default constructor
    // where its outer struct holds it in a std::optional.)
    template <class L>
    Line<L>& line(const std::string& name, std::optional<L> T::*sub) {
        return add<L>(name, 1, [sub](T& t) -> L& { return (t.*sub).emplace(L{}); }, false);
    }
    // A line that may be given up to `most` times, each one read into an entry of `all`, in order.
    template <class L>
    Line<L>& lines(const std::string& name, std::vector<L> T::*all, size_t most = LineSpec::kManyLines) {
        return add<L>(name, most, [all](T& t) -> L& { return (t.*all).emplace_back(); }, false);
    }
    // The lines of another part of the screen (the common frame, copy rules): checked with these,
    // read by that part with its own schema.
    template <class U>
    Schema& with(const Schema<U>& other) {
        const DataSchema theirs = other.checks();
        for (const LineSpec* l : theirs.lines()) {
            refuseTwice(l->kind());
            borrowed_.push_back(*l);
        }
        return *this;
    }

    // What the stage checks before the screen starts (or as a clip kind is bound).
    DataSchema checks() const {
        DataSchema d;
        for (const auto& e : entries_) d.add(e->decl);
        for (const auto& l : borrowed_) d.add(l);
        return d;
    }

    // The data as typed values. A line that does not fit its declaration, or is given more often
    // than it may be, is passed over; what is not given reads as its default.
    T read(const Node& data) const {
        T t{};
        std::vector<size_t> seen(entries_.size(), 0);
        std::vector<bool> filled(entries_.size(), false);
        for (const Node& n : data.children)
            for (size_t i = 0; i < entries_.size(); ++i) {
                const Entry& e = *entries_[i];
                if (e.decl.kind() != n.kind) continue;
                if (++seen[i] <= e.decl.most() && e.decl.fits(n)) {
                    e.fill(t, n);
                    filled[i] = true;
                }
                break;
            }
        for (size_t i = 0; i < entries_.size(); ++i)
            if (!filled[i] && entries_[i]->defaultsWhenAbsent) entries_[i]->absent(t);
        return t;
    }

private:
    struct Entry {
        Entry(LineSpec s, bool d) : decl(std::move(s)), defaultsWhenAbsent(d) {}
        virtual ~Entry() = default;
        virtual void fill(T& t, const Node& n) const = 0;
        virtual void absent(T& t) const = 0;
        LineSpec decl;
        bool defaultsWhenAbsent;  // a line given once: its fields take their defaults when it is not
    };
    template <class L>
    struct EntryOf : Entry {
        EntryOf(LineSpec s, bool d, std::function<L&(T&)> t) : Entry(std::move(s), d), line(this->decl), target(std::move(t)) {}
        void fill(T& t, const Node& n) const override { line.read(target(t), n); }
        void absent(T& t) const override { line.defaults(target(t)); }
        Line<L> line;
        std::function<L&(T&)> target;
    };

    void refuseTwice(const std::string& name) const {
        for (const auto& e : entries_)
            if (e->decl.kind() == name) throw std::logic_error("the data line '" + name + "' is declared twice");
        for (const auto& l : borrowed_)
            if (l.kind() == name) throw std::logic_error("the data line '" + name + "' is declared twice");
    }
    template <class L>
    Line<L>& add(const std::string& name, size_t most, std::function<L&(T&)> target, bool defaultsWhenAbsent) {
        refuseTwice(name);
        LineSpec decl(name, part_);
        if (most > 1) decl.many(most);
        auto e = std::make_shared<EntryOf<L>>(std::move(decl), defaultsWhenAbsent, std::move(target));
        Line<L>& l = e->line;
        entries_.push_back(std::move(e));
        return l;
    }

    std::string part_;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<LineSpec> borrowed_;
};

template <class E>
ValueOf<E> value::choice(std::vector<std::pair<std::string, E>> named) {
    std::vector<std::string> words;
    for (const auto& n : named) words.push_back(n.first);
    ValueOf<E> t;
    t.accepts = ValueSpec::choice(std::move(words));
    t.read = [named](const Value& v) {
        for (const auto& n : named)
            if (n.first == v.text) return n.second;
        return named.front().second;  // never: the value fits
    };
    t.show = [named](const E& e) {
        for (const auto& n : named)
            if (n.second == e) return n.first;
        return std::string();
    };
    return t;
}

// ---- The data reference ---------------------------------------------------------------------

struct KindData {
    std::string kind;
    const DataSchema* schema = nullptr;
};
// The data section that docs/scene-format.md holds between kReferenceBegin and kReferenceEnd: every
// line, argument and property each kind declares, as Markdown. Kinds whose data is the same share
// one table; the lines of a shared part (the common frame) have a table of their own.
std::string dataReference(const std::vector<KindData>& screenKinds, const std::vector<KindData>& clipKinds);
extern const char* const kReferenceBegin;
extern const char* const kReferenceEnd;
// `doc` with the text between its markers replaced by `reference`; empty when it has no markers.
std::string withReference(const std::string& doc, const std::string& reference);

}  // namespace stage
