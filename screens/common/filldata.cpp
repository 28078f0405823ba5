/*
 * Reads the lines that lay out tiles and cell groups and the lines that rule them, refuses rules
 * the tiles cannot meet, and judges the labels on the cells. params() builds the group list;
 * readRules() then returns one rule per group of a TileFill in the same order, so an index means
 * the same group in both lists. refuseUnmeetable() and judge() depend on that order and must get
 * the rules read for the fill they are given. Groups whose pass is not 1 are laid out but take no
 * part in the judging.
 */
#include "screens/common/filldata.h"

#include <map>

namespace courseware {

const stage::Schema<TileFillLines>& TileFillData::schema() {
    static const stage::Schema<TileFillLines> schema = [] {
        using Tiles = TileFillLines::Tiles;
        using Cells = TileFillLines::Cells;
        stage::Schema<TileFillLines> d("the tile cells");
        d.line("tiles", &TileFillLines::tiles)
            .arg(&Tiles::count, value::integer(0, 200), stage::required)
            .prop("labels", &Tiles::labels, value::list(200), {"scene"})
            .prop("prefix", &Tiles::prefix, value::word(), "a")
            .at(&Tiles::at);
        d.lines("cells", &TileFillLines::cells, 16)
            .prop("rows", &Cells::rows, value::word())
            .prop("prefix", &Cells::prefix, value::word())
            .prop("from", &Cells::from, value::integer(0, 999), 0)
            .prop("count", &Cells::count, value::integer(0, 200), stage::required)
            .prop("pass", &Cells::pass, value::integer(0, 2), 1)
            .at(&Cells::at);
        d.line("drop")
            .prop("rule", &TileFillLines::rule,
                  value::choice<DropRule>({{"cellbox", DropRule::CellBox}, {"itembox", DropRule::ItemBox}}), DropRule::CellBox)
            .prop("mode", &TileFillLines::mode, value::choice<DropMode>({{"first", DropMode::First}, {"chain", DropMode::Chain}}),
                  DropMode::First);
        d.line("trace").prop("rows", &TileFillLines::traced, value::word(), "", stage::required);
        d.with(CopyTable::schema());
        return d;
    }();
    return schema;
}

const stage::Schema<CellRuleLines>& TileFillData::rulesSchema() {
    static const stage::Schema<CellRuleLines> schema = [] {
        using Key = CellRuleLines::Key;
        using Sum = CellRuleLines::Sum;
        stage::Schema<CellRuleLines> d("the cell rules");
        d.lines("key", &CellRuleLines::keys)
            .arg(&Key::cells, value::word(), stage::required)
            .arg(&Key::entries, value::list(200), stage::required)
            .at(&Key::at);
        d.lines("sum", &CellRuleLines::sums)
            .arg(&Sum::cells, value::word(), stage::required)
            .arg(&Sum::total, value::integer(-99999, 99999), stage::required)
            .at(&Sum::at);
        return d;
    }();
    return schema;
}

TileFillParams TileFillData::params(const BaseScreen& s) {
    const TileFillLines d = s.read(schema());
    TileFillParams p;
    const int count = d.tiles.count;
    // Names count from 0: prefix a with three tiles gives a0, a1 and a2. The same number is the
    // index by which the copy rules are looked up.
    for (int i = 0; i < count; ++i) p.tiles.push_back(d.tiles.prefix + std::to_string(i));
    if (d.tiles.labels.at && d.tiles.labels.text != "scene") {  // given, and not the scene's own
        p.labels = s.labelsFor(d.tiles.at.line, d.tiles.labels.text, 0, count);
        // A wrong number of labels is reported, but the labels read are kept as they came and
        // reading goes on.
        if (static_cast<int>(p.labels.size()) != count)
            s.problem(d.tiles.at.line, "'tiles' gives " + std::to_string(p.labels.size()) + " labels for " +
                                           std::to_string(count) + " tiles");
    }
    for (const TileFillLines::Cells& n : d.cells) {
        // The two flags are equal when both are given and also when neither is, so one comparison
        // catches both mistakes. Such a line yields no group.
        if (n.rows.has_value() == n.prefix.has_value()) {
            s.problem(n.at.line, "'cells' takes rows=LETTERS or prefix=NAME");
            continue;
        }
        if (n.rows) {
            const std::string& rows = *n.rows;
            if (rows.size() > 8) {
                s.problem(n.at.line, "'cells' takes at most the eight rows a to h");
                continue;
            }
            for (char r : rows) {
                if (r < 'a' || r > 'h') {
                    s.problem(n.at.line, std::string("cell rows are lettered a to h, not '") + r + "'");
                    // Leaves out this letter alone; the other letters of the line still become
                    // groups.
                    continue;
                }
                // Every letter makes a group of its own: rows=ab from=1 count=2 gives group a with
                // sa1 and sa2, and group b with sb1 and sb2. The trace value is searched letter by
                // letter here, so trace rows=bf marks both b and f.
                CellGroup g{std::string(1, r), {}, n.pass, d.traced.find(r) != std::string::npos};
                for (int i = 0; i < n.count; ++i) g.cells.push_back(std::string("s") + r + std::to_string(n.from + i));
                p.groups.push_back(std::move(g));
            }
        } else {
            const std::string& pre = *n.prefix;
            // A list is traced only when the trace value is its whole prefix, unlike the lettered
            // rows above.
            CellGroup g{pre, {}, n.pass, d.traced == pre};
            for (int i = 0; i < n.count; ++i) g.cells.push_back(pre + std::to_string(n.from + i));
            p.groups.push_back(std::move(g));
        }
    }
    // Without `copies` lines each tile gives one copy at scale 1 that takes its label.
    p.copies = CopyTable::read(s, CopyRule{});
    p.rule = d.rule;
    p.mode = d.mode;
    return p;
}

std::vector<TileFillData::Rule> TileFillData::readRules(const BaseScreen& s, const TileFill& fill) {
    const CellRuleLines d = s.read(rulesSchema());
    // Sized by the groups before any line is read, so a group that no line names keeps an empty
    // rule and the indexes still match.
    std::vector<Rule> rules(fill.params().groups.size(), Rule{});
    auto group = [&](const std::string& line, const std::string& cells, const stage::At& at) {
        int g = fill.groupIndex(cells);
        if (g < 0) s.problem(at.line, "'" + line + "' names no cell group '" + cells + "'");
        return g;
    };
    for (const CellRuleLines::Key& k : d.keys) {
        int g = group("key", k.cells, k.at);
        if (g < 0) continue;
        // Assigned, not appended: a second `key` line for the same cells replaces the first. It is
        // stored before the length check, so the rule is set even when the count is wrong.
        rules[static_cast<size_t>(g)].key = k.entries.value;
        int entries = static_cast<int>(k.entries.value.size());
        if (entries != fill.cellsIn(g)) {
            // Fewer entries than cells can never be met; more are never read.
            std::string what = "the cells " + k.cells + " are " + std::to_string(fill.cellsIn(g)) + " but the key has " +
                               std::to_string(entries) + " entries";
            if (entries < fill.cellsIn(g)) s.refuse(k.at.line, what);
            else s.problem(k.at.line, what);
        }
    }
    for (const CellRuleLines::Sum& n : d.sums) {
        int g = group("sum", n.cells, n.at);
        // Kept as text, because judge() compares it with the last cell's label as a string. A
        // group with both a key and a sum is judged by the sum, since a total that is not empty is
        // tested first.
        if (g >= 0) rules[static_cast<size_t>(g)].total = n.total.text;
    }
    return rules;
}

namespace {

// Refuses a screen whose judged cells want one label on more cells at once than the copy limits
// of the tiles carrying it give copies.
void refuseBeyondCopyLimits(const BaseScreen& s, const TileFill& fill, const std::vector<TileFillData::Rule>& rules) {
    const TileFillParams& p = fill.params();
    // How many copies of each label the tiles give in all.
    std::map<std::string, int> copies;
    // Tiles with the same label add up: two tiles showing 3 with limits 2 and 5 give seven copies
    // of it. The text is read from the element, so it is the label on the screen that counts.
    for (size_t t = 0; t < p.tiles.size(); ++t)
        if (stage::Element* e = s.find(p.tiles[t])) copies[e->text()] += p.copies.at(static_cast<int>(t)).limit;
    // The copies each label must lie on at once: a judged cell whose entry is that one label (a
    // cell left empty takes none; an entry with alternatives may take another), and the total of
    // a sum row on its last cell. Blamed at the line whose entry asks for one copy too many.
    struct Want {
        int cells = 0;
        int line = 0;
    };
    std::map<std::string, Want> want;
    auto needs = [&](const std::string& label, int line) {
        // The first test also covers an entry such as "28|99", which the empty mark meets, so no
        // copy is needed for it.
        if (TileFillData::meets(CellPile::kEmpty, label) || label.find('|') != std::string::npos || label == "*") return;
        auto have = copies.find(label);
        if (have == copies.end()) return;  // on no tile: refused above
        Want& w = want[label];
        // The line is noted once, at the first cell beyond the supply: with two copies the third
        // cell sets it, and a fourth leaves it alone.
        if (++w.cells == have->second + 1) w.line = line;
    };
    // The line that rules each judged group: its last key or sum line, as the rules are read.
    struct Ruling {
        const CellRuleLines::Sum* sum = nullptr;  // else its key line rules it
        int line = 0;
    };
    const CellRuleLines d = s.read(TileFillData::rulesSchema());
    std::map<int, Ruling> ruling;
    // Gives -1 for an unknown name, a group without a rule slot or one whose pass is not 1, and
    // both loops below skip that.
    auto judged = [&](const std::string& cells) {
        int g = fill.groupIndex(cells);
        return g < 0 || static_cast<size_t>(g) >= rules.size() || p.groups[static_cast<size_t>(g)].pass != 1 ? -1 : g;
    };
    // The map entry is overwritten by each later line, which matches readRules(), where the last
    // line for a group stands. A group with a total is left to the sum loop even if it has key
    // lines.
    for (const CellRuleLines::Key& k : d.keys)
        if (int g = judged(k.cells); g >= 0 && rules[static_cast<size_t>(g)].total.empty()) ruling[g] = {nullptr, k.at.line};
    for (const CellRuleLines::Sum& n : d.sums)
        if (int g = judged(n.cells); g >= 0 && !rules[static_cast<size_t>(g)].total.empty()) ruling[g] = {&n, n.at.line};
    for (const auto& [g, r] : ruling) {
        if (r.sum) {
            // Only the total is a fixed label. The cells before it may hold different values that
            // add up to it, so they claim no copies here.
            needs(r.sum->total.text, r.line);  // the total on the last cell
            continue;
        }
        // Taken from the rules and not from the `key` line, so that entries of a replaced line are
        // not counted.
        const auto& key = rules[static_cast<size_t>(g)].key;
        for (int c = 0; c < fill.cellsIn(g) && c < static_cast<int>(key.size()); ++c) needs(key[static_cast<size_t>(c)], r.line);
    }
    // Every label in `want` was found in `copies` by needs(), so the lookups with [] below read
    // existing entries and add none.
    for (const auto& [label, w] : want)
        if (w.cells > copies[label])
            s.refuse(w.line, "'" + label + "' is wanted on " + std::to_string(w.cells) + " cells at once, and the copy " +
                                 "limits of the tiles carrying it give " + std::to_string(copies[label]) + " cop" +
                                 (copies[label] == 1 ? "y" : "ies"));
}

}  // namespace

void TileFillData::refuseUnmeetable(const BaseScreen& s, const TileFill& fill, const std::vector<Rule>& rules) {
    const TileFillParams& p = fill.params();
    const TileFillLines lines = s.read(schema());
    const CellRuleLines d = s.read(rulesSchema());
    // Faults of the cells are told at the first `cells` line.
    const int cellsLine = lines.cells.empty() ? 0 : lines.cells.front().at.line;
    s.refuseMissing(lines.tiles.at.line, p.tiles);
    for (const CellGroup& g : p.groups) s.refuseMissing(cellsLine, g.cells);
    // What the tiles carry once set up: a key entry or a total that no tile carries is never met.
    std::vector<std::string> labels;
    std::string shown;
    for (const auto& t : p.tiles)
        if (stage::Element* e = s.find(t)) {
            labels.push_back(e->text());
            // The message lists the first twelve labels only; the full list is still used for the
            // checks.
            if (labels.size() <= 12) shown += (shown.empty() ? "" : " ") + e->text();
        }
    if (labels.size() > 12) shown += " ...";
    auto carried = [&](const std::string& entry) {
        if (meets(CellPile::kEmpty, entry)) return true;  // the cell left empty
        for (const auto& l : labels)
            if (meets(l, entry)) return true;
        return false;
    };
    auto onNoTile = [&](int line, const std::string& what) {
        s.refuse(line, what + " is on no tile (" + (labels.empty() ? std::string("the screen has no tiles") : "the tiles carry " + shown) + ")");
    };
    bool judged = false;
    for (size_t g = 0; g < p.groups.size() && g < rules.size(); ++g) {
        if (p.groups[g].pass != 1) continue;
        judged = true;
        // An empty rule is a fault only for a judged group; extra cells may go without one.
        if (rules[g].key.empty() && rules[g].total.empty())
            s.refuse(cellsLine, "the cells " + p.groups[g].name + " are judged but have no key and no sum");
    }
    // judge() starts from false and only a judged cell can turn it true, so without a judged group
    // it would stay false.
    if (!judged) s.refuse(cellsLine, "no cells are judged: the answer can never be right");
    // Walks the lines themselves, so an entry of a `key` line that a later one replaced is checked
    // too. An entry with alternatives passes when a tile carries one of them.
    for (const CellRuleLines::Key& key : d.keys)
        for (const auto& k : key.entries.value)
            if (k != "*" && !carried(k)) onNoTile(key.at.line, "the key entry '" + k + "' of the cells " + key.cells);
    for (const CellRuleLines::Sum& sum : d.sums)
        if (!carried(sum.total.text)) onNoTile(sum.at.line, "the sum " + sum.total.text + " of the cells " + sum.cells);
    // Comes last because it passes over labels that no tile carries, relying on the two loops
    // above to refuse those.
    refuseBeyondCopyLimits(s, fill, rules);
}

// Any failing group ends the judging with false. When none fails, the answer is right only if at
// least one total or one entry other than "*" was met, so a key of open cells alone does not count
// as right.
bool TileFillData::judge(const TileFill& fill, const std::vector<Rule>& rules) {
    bool right = false;  // until a judged cell meets its rule
    for (int g = 0; g < fill.groups(); ++g) {
        const Rule& rule = rules[static_cast<size_t>(g)];
        int cells = fill.cellsIn(g);
        if (fill.params().groups[static_cast<size_t>(g)].pass != 1) continue;  // extra cells are never judged
        if (!rule.total.empty()) {
            // The last cell shows the total; the values before it add up to the last one's.
            if (fill.cellText(g, cells - 1) != rule.total) return false;
            // For a total of 13 over three cells showing 6, 7 and 13, the last label matches, the
            // loop stops before the last cell with 6 + 7 = 13, and the group is met.
            long sum = 0;
            for (int n = 0; n + 1 < cells; ++n) sum += stage::textToInt(fill.cellText(g, n));
            if (sum != stage::textToInt(fill.cellText(g, cells - 1))) return false;
            right = true;
            continue;
        }
        for (int n = 0; n < cells; ++n) {
            // A key shorter than its row fails at the first cell without an entry; an empty key
            // fails at the first cell.
            if (n >= static_cast<int>(rule.key.size())) return false;
            const std::string& k = rule.key[static_cast<size_t>(n)];
            // An open cell neither fails the answer nor helps to make it right.
            if (k == "*") continue;
            if (!meets(fill.cellText(g, n), k)) return false;
            right = true;
        }
    }
    return right;
}

// The label must equal a whole alternative: "28|29" takes "28" or "29" but not "2".
bool TileFillData::meets(const std::string& label, const std::string& entry) {
    if (entry.find('|') == std::string::npos) return label == entry;
    size_t from = 0;
    // For "28|29" the bar at 2 compares "28", then the search starts at 3, finds no further bar,
    // and the last return compares "29".
    for (size_t bar; (bar = entry.find('|', from)) != std::string::npos; from = bar + 1)
        if (entry.compare(from, bar - from, label) == 0) return true;
    return entry.compare(from, std::string::npos, label) == 0;
}

}  // namespace courseware
