#include "screens/common/filldata.h"

#include <map>

namespace courseware {

void TileFillData::declare(stage::DataSchema& d) {
    using V = stage::ValueSpec;
    d.line("tiles").arg(V::integer(0, 200)).requireArgs(1).prop("labels", V::list(200)).prop("prefix", V::word());
    d.line("cells")
        .many(16)
        .prop("rows", V::word())
        .prop("prefix", V::word())
        .prop("from", V::integer(0, 999))
        .prop("count", V::integer(0, 200), true)
        .prop("pass", V::integer(0, 2));
    d.line("drop").prop("rule", V::choice({"cellbox", "itembox"})).prop("mode", V::choice({"first", "chain"}));
    d.line("trace").prop("rows", V::word(), true);
    CopyTable::declare(d);
}

void TileFillData::declareRules(stage::DataSchema& d) {
    using V = stage::ValueSpec;
    d.line("key").many().arg(V::word()).arg(V::list(200)).requireArgs(2);
    d.line("sum").many().arg(V::word()).arg(V::integer(-99999, 99999)).requireArgs(2);
}

TileFillParams TileFillData::params(const BaseScreen& s) {
    TileFillParams p;
    const stage::Node& tiles = s.data("tiles");
    int aNum = s.dataArgInt(tiles, 0, 0);
    std::string prefix = s.dataText(tiles, "prefix", "a");
    for (int i = 0; i < aNum; ++i) p.tiles.push_back(prefix + std::to_string(i));
    std::string labels = s.dataText(tiles, "labels", "scene");
    if (labels != "scene") {
        p.labels = s.labelsFor(tiles.line, labels, 0, aNum);
        if (static_cast<int>(p.labels.size()) != aNum)
            s.problem(tiles.line, "'tiles' gives " + std::to_string(p.labels.size()) + " labels for " +
                                      std::to_string(aNum) + " tiles");
    }
    std::string traced = s.dataText(s.data("trace"), "rows", "");
    for (const stage::Node* n : s.dataAll("cells")) {
        int count = s.dataInt(*n, "count", 0);
        int from = s.dataInt(*n, "from", 0);
        int pass = s.dataInt(*n, "pass", 1);
        if (n->has("rows") == n->has("prefix")) {
            s.problem(n->line, "'cells' takes rows=LETTERS or prefix=NAME");
            continue;
        }
        if (n->has("rows")) {
            std::string rows = s.dataText(*n, "rows");
            if (rows.size() > 8) {
                s.problem(n->line, "'cells' takes at most the eight rows a to h");
                continue;
            }
            for (char r : rows) {
                if (r < 'a' || r > 'h') {
                    s.problem(n->line, std::string("cell rows are lettered a to h, not '") + r + "'");
                    continue;
                }
                CellGroup g{std::string(1, r), {}, pass, traced.find(r) != std::string::npos};
                for (int i = 0; i < count; ++i) g.cells.push_back(std::string("s") + r + std::to_string(from + i));
                p.groups.push_back(std::move(g));
            }
        } else {
            std::string pre = s.dataText(*n, "prefix");
            CellGroup g{pre, {}, pass, traced == pre};
            for (int i = 0; i < count; ++i) g.cells.push_back(pre + std::to_string(from + i));
            p.groups.push_back(std::move(g));
        }
    }
    p.copies = CopyTable::read(s, CopyRule{});
    const stage::Node& drop = s.data("drop");
    p.rule = s.dataText(drop, "rule", "cellbox") == "itembox" ? DropRule::ItemBox : DropRule::CellBox;
    p.mode = s.dataText(drop, "mode", "first") == "chain" ? DropMode::Chain : DropMode::First;
    return p;
}

std::vector<TileFillData::Rule> TileFillData::readRules(const BaseScreen& s, const TileFill& fill) {
    std::vector<Rule> rules(fill.params().groups.size(), Rule{});
    auto group = [&](const stage::Node& n) {
        int g = fill.groupIndex(n.args[0].text);
        if (g < 0) s.problem(n.line, "'" + n.kind + "' names no cell group '" + n.args[0].text + "'");
        return g;
    };
    for (const stage::Node* n : s.dataAll("key")) {
        int g = group(*n);
        if (g < 0) continue;
        rules[static_cast<size_t>(g)].key = BaseScreen::words(n->args[1].text);
        int entries = static_cast<int>(rules[static_cast<size_t>(g)].key.size());
        if (entries != fill.cellsIn(g)) {
            // Fewer entries than cells can never be met; more are never read.
            std::string what = "the cells " + n->args[0].text + " are " + std::to_string(fill.cellsIn(g)) +
                               " but the key has " + std::to_string(entries) + " entries";
            if (entries < fill.cellsIn(g)) s.refuse(n->line, what);
            else s.problem(n->line, what);
        }
    }
    for (const stage::Node* n : s.dataAll("sum")) {
        int g = group(*n);
        if (g >= 0) rules[static_cast<size_t>(g)].total = n->args[1].text;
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
        if (TileFillData::meets(CellPile::kEmpty, label) || label.find('|') != std::string::npos || label == "*") return;
        auto have = copies.find(label);
        if (have == copies.end()) return;  // on no tile: refused above
        Want& w = want[label];
        if (++w.cells == have->second + 1) w.line = line;
    };
    // The line that rules each judged group: its last key or sum line, as the rules are read.
    std::map<int, const stage::Node*> ruling;
    for (const char* kind : {"key", "sum"})
        for (const stage::Node* n : s.dataAll(kind)) {
            int g = fill.groupIndex(n->args[0].text);
            if (g < 0 || static_cast<size_t>(g) >= rules.size() || p.groups[static_cast<size_t>(g)].pass != 1) continue;
            bool bySum = !rules[static_cast<size_t>(g)].total.empty();
            if (bySum == (n->kind == "sum")) ruling[g] = n;
        }
    for (const auto& [g, n] : ruling) {
        if (n->kind == "sum") {
            needs(n->args[1].text, n->line);  // the total on the last cell
            continue;
        }
        const auto& key = rules[static_cast<size_t>(g)].key;
        for (int c = 0; c < fill.cellsIn(g) && c < static_cast<int>(key.size()); ++c) needs(key[static_cast<size_t>(c)], n->line);
    }
    for (const auto& [label, w] : want)
        if (w.cells > copies[label])
            s.refuse(w.line, "'" + label + "' is wanted on " + std::to_string(w.cells) + " cells at once, and the copy " +
                                 "limits of the tiles carrying it give " + std::to_string(copies[label]) + " cop" +
                                 (copies[label] == 1 ? "y" : "ies"));
}

}  // namespace

void TileFillData::refuseUnmeetable(const BaseScreen& s, const TileFill& fill, const std::vector<Rule>& rules) {
    const TileFillParams& p = fill.params();
    s.refuseMissing(s.data("tiles").line, p.tiles);
    for (const CellGroup& g : p.groups) s.refuseMissing(s.data("cells").line, g.cells);
    // What the tiles carry once set up: a key entry or a total that no tile carries is never met.
    std::vector<std::string> labels;
    std::string shown;
    for (const auto& t : p.tiles)
        if (stage::Element* e = s.find(t)) {
            labels.push_back(e->text());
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
        if (rules[g].key.empty() && rules[g].total.empty())
            s.refuse(s.data("cells").line, "the cells " + p.groups[g].name + " are judged but have no key and no sum");
    }
    if (!judged) s.refuse(s.data("cells").line, "no cells are judged: the answer can never be right");
    for (const stage::Node* n : s.dataAll("key"))
        for (const auto& k : BaseScreen::words(n->args[1].text))
            if (k != "*" && !carried(k)) onNoTile(n->line, "the key entry '" + k + "' of the cells " + n->args[0].text);
    for (const stage::Node* n : s.dataAll("sum"))
        if (!carried(n->args[1].text)) onNoTile(n->line, "the sum " + n->args[1].text + " of the cells " + n->args[0].text);
    refuseBeyondCopyLimits(s, fill, rules);
}

bool TileFillData::judge(const TileFill& fill, const std::vector<Rule>& rules) {
    bool flag = false;
    for (int g = 0; g < fill.groups(); ++g) {
        const Rule& rule = rules[static_cast<size_t>(g)];
        int cells = fill.cellsIn(g);
        if (fill.params().groups[static_cast<size_t>(g)].pass != 1) continue;  // extra cells are never judged
        if (!rule.total.empty()) {
            // The last cell shows the total; the values before it add up to the last one's.
            if (fill.cellText(g, cells - 1) != rule.total) return flag = false;
            long sum = 0;
            for (int n = 0; n + 1 < cells; ++n) sum += stage::textToInt(fill.cellText(g, n));
            if (sum != stage::textToInt(fill.cellText(g, cells - 1))) return flag = false;
            flag = true;
            continue;
        }
        for (int n = 0; n < cells; ++n) {
            if (n >= static_cast<int>(rule.key.size())) return flag = false;
            const std::string& k = rule.key[static_cast<size_t>(n)];
            if (k == "*") continue;
            if (!meets(fill.cellText(g, n), k)) return flag = false;
            flag = true;
        }
    }
    return flag;
}

bool TileFillData::meets(const std::string& label, const std::string& entry) {
    if (entry.find('|') == std::string::npos) return label == entry;
    size_t from = 0;
    for (size_t bar; (bar = entry.find('|', from)) != std::string::npos; from = bar + 1)
        if (entry.compare(from, bar - from, label) == 0) return true;
    return entry.compare(from, std::string::npos, label) == 0;
}

}  // namespace courseware
