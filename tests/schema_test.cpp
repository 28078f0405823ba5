// Screen data declared once: a typed schema reads every kind of value into its field with its
// default, passes over what does not fit, checks exactly as a hand-built declaration does, tells
// a clip kind's faults in the clip kind's words, and writes the data reference that the scene
// format document holds.
#include <QFile>

#include "screens/presentation/highlight.h"
#include "tests/support.h"

using namespace stage;

namespace {

enum class Shade { Light, Dark };

// One member for each shape of target a schema can fill: a struct for a single line, an optional
// struct, a vector for a repeated line, and plain fields set straight from a line's properties.
struct Probe {
    struct Run {
        int count{};
        std::string prefix;
        // Declared without a default, so an absent scale stays an empty optional instead of
        // turning into a number.
        std::optional<double> scale;
        At at;
    };
    struct Item {
        std::string name;
        Span span;
        std::vector<std::string> words;
        // Keeps the parsed value together with its text and its place in the file; the place tests
        // false when the value came from the default.
        Given<int> size;
        At at;
    };
    Run run;
    std::optional<Run> extra;
    std::vector<Item> items;
    bool on{};
    Shade shade{};
    std::vector<int> colours;
    FrameRef to;
    std::string note;
    // Holds only the place of the line. It converts to bool, so a line without arguments or
    // properties can serve as a switch: given means true.
    At flag;
};

// Built once, on the first call, and shared by reference from then on. The tests take both sides
// from it: checks() for the messages and read() for the filled Probe.
const Schema<Probe>& probeSchema() {
    static const Schema<Probe> schema = [] {
        using R = Probe::Run;
        using I = Probe::Item;
        Schema<Probe> s;
        // Bound to a struct member, so the fields that follow are members of Run. The call to at()
        // records where the line stands, which lets a test tell a line that was read from one that
        // was absent or passed over.
        s.line("run", &Probe::run)
            .arg(&R::count, value::integer(0, 9), 3)
            .prop("prefix", &R::prefix, value::word(), "a")
            .prop("scale", &R::scale, value::number(0.5, 2))
            .at(&R::at);
        s.line("extra", &Probe::extra).arg(&R::count, value::integer(0, 9), 1);
        // Arguments are matched by position, in the order declared here: `item x 2-5` puts x in
        // name and 2-5 in span, while `item y` leaves span at 0-99. At most 3 such lines are read.
        s.lines("item", &Probe::items, 3)
            .arg(&I::name, value::word(), required)
            .arg(&I::span, value::span(0, 99), Span{0, 99})
            .prop("words", &I::words, value::list(4), {})
            .prop("size", &I::size, value::integer(1, 5), 2)
            .at(&I::at);
        // No struct is named here, so the properties write directly into Probe's own fields.
        s.line("look")
            .prop("on", &Probe::on, value::yesno(), true)
            .prop("shade", &Probe::shade, value::choice<Shade>({{"light", Shade::Light}, {"dark", Shade::Dark}}), Shade::Light)
            .prop("colours", &Probe::colours, value::numberList(3, 0, 0xFFFFFF, {"none"}), {})
            .prop("to", &Probe::to, value::frame(), FrameRef{1, {}})
            .prop("note", &Probe::note, value::text(), "");
        s.line("flag").at(&Probe::flag);
        return s;
    }();
    return schema;
}

// The same lines (but `extra`) declared by hand, as the kinds that have not moved yet do.
DataSchema handBuiltProbe() {
    using V = ValueSpec;
    DataSchema d;
    d.line("run").arg(V::integer(0, 9)).prop("prefix", V::word()).prop("scale", V::number(0.5, 2));
    d.line("item").many(3).arg(V::word()).arg(V::span(0, 99)).requireArgs(1).prop("words", V::list(4)).prop("size", V::integer(1, 5));
    d.line("look")
        .prop("on", V::yesno())
        .prop("shade", V::choice({"light", "dark"}))
        .prop("colours", V::numberList(3, 0, 0xFFFFFF))
        .prop("to", V::word())
        .prop("note", V::text());
    d.line("flag");
    return d;
}

Node dataOf(const std::string& lines) {
    std::vector<Node> nodes;
    ParseError err;
    EXPECT_TRUE(parseNodes("data {\n" + lines + "\n}\n", "t.scene", nodes, err)) << err.str();
    return nodes.empty() ? Node{} : nodes[0];
}

// A scene given as text, started on the stage (its clip kinds bound).
struct Started {
    std::unique_ptr<SceneInstance> inst;  // null when the text does not parse
    bool ok = false;                      // the scene started
    std::string err;
};
// Both steps report through the same err. After a failed parse inst stays null; after a failed
// start inst is set but ok is false, so a caller that uses the scene should test inst first. The
// callers declare the stage before the result, so the scene is destroyed ahead of the stage it was
// built on.
Started start(Headless& h, const std::string& text) {
    Started s;
    auto def = h.library->parseScene(text, "t.scene", "t", s.err);
    EXPECT_NE(def, nullptr) << s.err;
    if (!def) return s;
    s.inst = std::make_unique<SceneInstance>(*h.stage, def);
    s.ok = s.inst->start(h.registry, s.err);
    return s;
}

}  // namespace

TEST(TypedSchema, ReadsEveryKindOfValueIntoItsField) {
    Node data = dataOf(
        "run 7 prefix=b scale=1.5\n"
        "item x 2-5 words=\"p q\" size=4\n"
        "item y\n"
        "look on=no shade=dark colours=\"0xFF0000 none 12\" to=end note=\"two words\"\n"
        "flag");
    EXPECT_TRUE(probeSchema().checks().check(data, "t.scene").empty());
    Probe p = probeSchema().read(data);
    EXPECT_EQ(p.run.count, 7);
    EXPECT_EQ(p.run.prefix, "b");
    EXPECT_EQ(p.run.scale, 1.5);
    EXPECT_EQ(p.run.at.line, 2);
    EXPECT_FALSE(p.extra.has_value()) << "an optional line not given stays empty";
    ASSERT_EQ(p.items.size(), 2u);
    EXPECT_EQ(p.items[0].name, "x");
    EXPECT_EQ(p.items[0].span, (Span{2, 5}));
    EXPECT_EQ(p.items[0].words, (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(p.items[0].size.value, 4);
    EXPECT_EQ(p.items[0].size.text, "4");
    EXPECT_EQ(p.items[0].size.at.line, 3);
    // The column is that of the value, not of its key: in `item x 2-5 words="p q" size=4` the word
    // size begins at column 24 and the 4 stands at column 29.
    EXPECT_EQ(p.items[0].size.at.col, 29);
    EXPECT_EQ(p.items[1].name, "y");
    EXPECT_EQ(p.items[1].span, (Span{0, 99})) << "each repeated line takes the defaults afresh";
    EXPECT_TRUE(p.items[1].words.empty());
    EXPECT_EQ(p.items[1].size.value, 2);
    EXPECT_FALSE(p.items[1].size.at) << "a default stands nowhere in the file";
    EXPECT_EQ(p.items[1].at.line, 4);
    EXPECT_FALSE(p.on);
    EXPECT_EQ(p.shade, Shade::Dark);
    EXPECT_EQ(p.colours, (std::vector<int>{0xFF0000, 12})) << "the allowed word is passed over";
    // A label is stored with number 0 and a numbered frame with an empty label, so the two forms
    // never compare equal.
    EXPECT_EQ(p.to, (FrameRef{0, "end"}));
    EXPECT_EQ(p.note, "two words");
    EXPECT_TRUE(p.flag);

    // Nothing given: every field holds its declared default.
    Probe none = probeSchema().read(dataOf(""));
    EXPECT_EQ(none.run.count, 3);
    EXPECT_EQ(none.run.prefix, "a");
    EXPECT_FALSE(none.run.scale.has_value());
    EXPECT_FALSE(none.run.at);
    EXPECT_TRUE(none.items.empty());
    EXPECT_TRUE(none.on);
    EXPECT_EQ(none.shade, Shade::Light);
    EXPECT_EQ(none.to, (FrameRef{1, {}}));
    EXPECT_FALSE(none.flag);

    // A frame is a number, or a label (also one written as a number in quotes); an optional line
    // that is given fills its struct with its own defaults.
    Probe frames = probeSchema().read(dataOf("look to=4\nextra"));
    EXPECT_EQ(frames.to, (FrameRef{4, {}}));
    ASSERT_TRUE(frames.extra.has_value());
    EXPECT_EQ(frames.extra->count, 1);
    // The quotes decide: `to=4` gives the number 4, whereas `to="4"` gives number 0 and the label
    // 4.
    EXPECT_EQ(probeSchema().read(dataOf("look to=\"4\"")).to, (FrameRef{0, "4"}));
}

// A line that does not fit is refused by the check; a reader that meets it all the same (a clip
// kind, bound whatever its data) passes it over, and its fields keep their defaults.
TEST(TypedSchema, ALineThatDoesNotFitIsPassedOverAndTheCheckSaysWhy) {
    // Each row feeds the same text to both sides: message is a part of the first problem the check
    // reports, and expect looks at what the reader made of the text.
    struct Case {
        const char* data;
        const char* message;
        std::function<void(const Probe&)> expect;
    } cases[] = {
        {"run 12", "t.scene:2:5: argument 1 of 'run' should lie between 0 and 9",
         [](const Probe& p) { EXPECT_EQ(p.run.count, 3); }},
        {"run 1 prefix=\"two words\"", "'prefix' of 'run' should be one word",
         [](const Probe& p) {
             // The argument 1 would fit by itself, but the bad prefix rules out the whole line, so
             // count keeps its default 3 and the line leaves no place behind.
             EXPECT_EQ(p.run.count, 3);
             EXPECT_FALSE(p.run.at);
         }},
        {"run 1 colour=red", "t.scene:2:14: 'run' has no property 'colour'", [](const Probe& p) { EXPECT_EQ(p.run.count, 3); }},
        {"run 1\nrun 2", "t.scene:3:1: 'run' is given twice", [](const Probe& p) { EXPECT_EQ(p.run.count, 1); }},
        {"item a\nitem b\nitem c\nitem d", "t.scene:5:1: 'item' is given more than 3 times",
         [](const Probe& p) { EXPECT_EQ(p.items.size(), 3u); }},
        {"item a 5-2\nitem b", "should run from the lower index to the higher",
         [](const Probe& p) {
             // The refused first line adds no half-filled entry, so b becomes element 0.
             ASSERT_EQ(p.items.size(), 1u);
             EXPECT_EQ(p.items[0].name, "b");
         }},
        {"item", "t.scene:2:1: 'item' needs 1 argument(s)", [](const Probe& p) { EXPECT_TRUE(p.items.empty()); }},
        {"look shade=grey on=no", "'shade' of 'look' should be one of light, dark",
         [](const Probe& p) {
             EXPECT_EQ(p.shade, Shade::Light);
             EXPECT_TRUE(p.on) << "the whole line is passed over";
         }},
        {"look colours=\"1 nothing\"", "'colours' of 'look' should list whole numbers, not 'nothing'",
         [](const Probe& p) { EXPECT_TRUE(p.colours.empty()); }},
        {"flag { x }", "'flag' takes no block", [](const Probe& p) { EXPECT_FALSE(p.flag); }},
        {"runs 1", "this screen kind reads no data line 'runs'", [](const Probe& p) { EXPECT_EQ(p.run.count, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Node data = dataOf(c.data);
        auto problems = probeSchema().checks().check(data, "t.scene");
        // Has to stop the test here, because problems[0] is read next and does not exist in an
        // empty list.
        ASSERT_FALSE(problems.empty());
        // A search for a part, not a comparison, so a row may leave out the file, line and column
        // where they do not matter.
        EXPECT_NE(problems[0].find(c.message), std::string::npos) << problems[0];
        c.expect(probeSchema().read(data));
    }
}

// Moving a kind to the typed schema changes none of its messages.
TEST(TypedSchema, ChecksWithTheSameWordsAsTheSameLinesDeclaredByHand) {
    // Several rows hold more than one fault, so that the number and order of the messages are
    // compared too. In the first, 10 is above 9, the prefix is empty and 3 is above 2; 0x1000000
    // is one more than the largest colour allowed.
    const char* faults[] = {
        "run 10 prefix=\"\" scale=3",
        "run x y",
        "item\nitem a 0-100 size=0 words=\"1 2 3 4 5\"",
        "item a b\nitem b\nitem c\nitem d\nitem e",
        "look on=maybe shade=grey colours=\"1 2 3 4\" to=\"\" extra=1",
        "look colours=\"0x1000000\"",
        "flag 1 x=2",
        "nothing",
    };
    DataSchema typed = probeSchema().checks(), hand = handBuiltProbe();
    for (const char* f : faults) {
        SCOPED_TRACE(f);
        Node data = dataOf(f);
        auto problems = hand.check(data, "t.scene");
        // Guards the comparison below: two empty lists would be equal and prove nothing.
        EXPECT_FALSE(problems.empty());
        EXPECT_EQ(typed.check(data, "t.scene"), problems);
    }
}

TEST(TypedSchema, AFaultyDeclarationIsRefusedWhenItIsMade) {
    struct Two {
        std::optional<int> a;
        int b{};
        std::string c;
    };
    // Field a has no default but is optional, so its argument may be left out. With a required
    // argument after it, a single value on the line could not be assigned by position.
    EXPECT_THROW(
        {
            Schema<Two> s;
            s.line("x").arg(&Two::a, value::integer(0, 1)).arg(&Two::b, value::integer(0, 1), required);
        },
        std::logic_error)
        << "a required argument after one that may be left out";
    // The second property differs in value kind but has the same name; the name alone makes it a
    // duplicate.
    EXPECT_THROW(
        {
            Schema<Two> s;
            s.line("x").prop("c", &Two::c, value::word(), "").prop("c", &Two::c, value::text(), "");
        },
        std::logic_error);
    EXPECT_THROW(
        {
            Schema<Two> s;
            s.line("x");
            s.line("x");
        },
        std::logic_error);
    // The clash arises only in with(), since each schema is valid by itself.
    EXPECT_THROW(
        {
            Schema<Two> frame;
            frame.line("frame");
            Schema<Two> s;
            s.line("frame");
            s.with(frame);
        },
        std::logic_error)
        << "a line of a shared part declared again";
}

// ---- Clip kinds ---------------------------------------------------------------------------------

TEST(ClipKindData, WhatDoesNotFitIsToldByFileAndLineAndTheClipIsBoundWithWhatFits) {
    struct Marks {
        int size{};
        struct At {
            int frame{};
        };
        std::vector<At> frames;
    };
    static Schema<Marks> schema = [] {
        Schema<Marks> s;
        // The text given to says() replaces the standard message for a value that does not fit,
        // and only the file and line are put before it.
        s.line("marks").prop("size", &Marks::size, value::integer(1, 9).says("a mark is 1 to 9 wide"), 1);
        // argsSay() gives one sentence for any fault in the arguments: 70, which is out of range,
        // and `4 5`, which has one argument too many, are both answered with it.
        s.lines("at", &Marks::frames).arg(&Marks::At::frame, value::integer(1, 50), required).argsSay("'at' takes a frame");
        return s;
    }();
    // Declared before the stage because the clip kind's lambda holds a reference to it; in this
    // order it outlives the registry that keeps the lambda.
    std::vector<Marks> bound;
    Headless h([&](Registry& r) {
        r.addScreen("plain", [](SceneInstance&) { return nullptr; });
        r.addClipKind("marker", [&](Clip& c) { bound.push_back(schema.read(c.symbol()->data)); }, schema);
    }, testing_support::fixtureDir());
    Started s = start(h,
        "scene class=plain\n"
        "symbol m class=marker {\n"
        " data {\n"
        "  marks size=12\n"
        "  at 3\n"
        "  at 70\n"
        "  at 4 5\n"
        "  dots 3\n"
        " }\n"
        "}\n"
        "place m name=m0\n");
    EXPECT_TRUE(s.ok) << "a clip kind's data never keeps the scene from starting: " << s.err;
    EXPECT_EQ(h.debugLines(), (std::vector<std::string>{
                                  "t.scene:4: a mark is 1 to 9 wide",
                                  "t.scene:6: 'at' takes a frame",
                                  "t.scene:7: 'at' takes a frame",
                                  "t.scene:8: a marker clip's data has 'marks' and 'at' lines, not 'dots'",
                              }));
    ASSERT_EQ(bound.size(), 1u);
    // 12 lies outside 1 to 9, so the line is passed over and size is its default 1, not the
    // nearest allowed value.
    EXPECT_EQ(bound[0].size, 1);
    ASSERT_EQ(bound[0].frames.size(), 1u);
    EXPECT_EQ(bound[0].frames[0].frame, 3);
}

// The highlight clip keeps the words it has always told its faults in, and runs the actions that fit.
TEST(ClipKindData, AHighlightClipTellsItsFaultsInItsOwnWordsAndRunsWhatFits) {
    testing_support::Courseware c;
    Started s = start(c,
        "scene class=narration\n"
        "symbol hl class=highlight frames=9 {\n"
        " data {\n"
        "  tiles count=201\n"
        "  at 0 \"stop\"\n"
        "  at 5\n"
        "  at 3 \"grow; stop\"\n"
        "  at 2 \"btn0 2\"\n"
        "  frames 3\n"
        " }\n"
        "}\n"
        "place hl name=mc0\n");
    ASSERT_NE(s.inst, nullptr);
    std::vector<std::string> expected = {
        "t.scene:4: a highlight clip has 0 to 200 tiles",
        "t.scene:5: 'at' takes a frame (1 to 100000) and its actions",
        "t.scene:6: 'at' takes a frame (1 to 100000) and its actions",
        "t.scene:9: a highlight clip's data has 'tiles' and 'at' lines, not 'frames'",
        "t.scene:7: a highlight action is 'stop', 'all SCALE' or 'NAME SCALE' (SCALE above 0, at most 20)",
    };
    // Each line is looked up separately, so neither the order of the messages nor other debug
    // output matters here.
    for (const auto& line : expected)
        EXPECT_NE(std::find(c.debugLines().begin(), c.debugLines().end(), line), c.debugLines().end()) << line;
    auto* clip = dynamic_cast<Clip*>(s.inst->root().child("mc0"));
    ASSERT_NE(clip, nullptr);
    auto* h = dynamic_cast<courseware::HighlightClip*>(clip->behavior.get());
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->tiles().empty()) << "tiles out of bounds: no tiles";
    // Four `at` lines are given and two remain: frame 0 is below 1, and `at 5` has no actions.
    ASSERT_EQ(h->table().size(), 2u);
    EXPECT_EQ(h->table()[0].first, 3);
    // Actions are judged one at a time: in `grow; stop` the first is dropped and the second kept,
    // unlike a schema line, which falls as a whole.
    EXPECT_EQ(h->table()[0].second.size(), 1u) << "the action that fits";
    // Entries stay in file order and are not sorted by frame, so 3 comes before 2.
    EXPECT_EQ(h->table()[1].first, 2);
}

// ---- The data reference ---------------------------------------------------------------------------

// The data section of the scene format document is what the kinds declare, line for line.
TEST(DataReference, TheFormatDocumentHoldsWhatEveryKindDeclares) {
    QFile f(QString::fromStdString(stage::defaultContentDir()) + "/../docs/scene-format.md");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::string doc = f.readAll().toStdString();
    testing_support::Courseware c;
    std::string reference = c.registry.dataReference();
    size_t from = doc.find(kReferenceBegin), to = doc.find(kReferenceEnd);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // The cut runs from the start of the begin marker to the last character of the end marker,
    // because the generated reference contains both markers itself.
    EXPECT_EQ(doc.substr(from, to + std::string(kReferenceEnd).size() - from), reference)
        << "write it again: build/contentcheck --write-data-reference docs/scene-format.md";
    // It names every kind, line and property that a kind declares.
    for (const auto& kind : c.registry.screenKinds()) {
        EXPECT_NE(reference.find("`" + kind + "`"), std::string::npos) << kind;
        for (const LineSpec* l : c.registry.schema(kind)->lines()) {
            // The leading bar ties the match to the start of a table row, and the closing backtick
            // keeps a short name from matching the beginning of a longer one.
            EXPECT_NE(reference.find("| `" + l->kind() + "`"), std::string::npos) << kind << " " << l->kind();
            for (const auto& [key, p] : l->props()) EXPECT_NE(reference.find("`" + key + "=`"), std::string::npos) << key;
        }
    }
    EXPECT_NE(reference.find("#### Clip kind `highlight`"), std::string::npos);
    EXPECT_NE(reference.find("| `at`, up to 100 times | argument 1 | a whole number from 1 to 100000; must be given |"),
              std::string::npos);
}

TEST(DataReference, SharedPartsHaveOneTableAndKindsWithTheSameDataShareOne) {
    struct Frame {
        int page{};
    };
    struct Own {
        struct Mark {
            bool on{};
        };
        std::vector<Mark> marks;
    };
    Schema<Frame> frame("the test frame");
    // Both a default and required are given, and the table is expected to show both: `must be
    // given` beside the default 1.
    frame.line("frame").prop("page", &Frame::page, value::integer(1, 5), 1, required);
    Schema<Own> own;
    own.with(frame).lines("mark", &Own::marks, 4).prop("on", &Own::Mark::on, value::yesno(), false);
    // Two separate copies with equal content, so alpha and beta can share a table only if kinds
    // are grouped by what they declare, not by which object they point to.
    DataSchema a = own.checks(), b = own.checks(), plain;
    std::string r = dataReference({{"alpha", &a}, {"beta", &b}, {"gamma", &plain}}, {});
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // text begins with the marker.
    EXPECT_EQ(r.rfind(kReferenceBegin, 0), 0u);
    EXPECT_NE(r.find("#### The test frame\n\n| line | argument or property | takes | default |\n|---|---|---|---|\n"
                     "| `frame` | `page=` | a whole number from 1 to 5; must be given | `1` |\n"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("#### `alpha`, `beta`\n\nThe lines of the test frame, and:\n\n| line | argument or property | takes | "
                     "default |\n|---|---|---|---|\n| `mark`, up to 4 times | `on=` | `yes` or `no` | `no` |\n"),
              std::string::npos)
        << r;
    EXPECT_NE(r.find("#### `gamma`\n\nNo data lines.\n"), std::string::npos) << r;
    // The first and the last occurrence coincide only when there is exactly one; the check above
    // has already shown that there is at least one.
    EXPECT_EQ(r.find("`frame` | `page=`"), r.rfind("`frame` | `page=`")) << "the part's table once";
    std::string doc = "intro\n" + std::string(kReferenceBegin) + "old\n" + kReferenceEnd + "after\n";
    // The old markers are replaced along with the text between them, while everything before and
    // after stays. Without markers the result is empty, which a caller must not write out as the
    // document.
    EXPECT_EQ(withReference(doc, r), "intro\n" + r + "after\n");
    EXPECT_EQ(withReference("no markers", r), "");
}
