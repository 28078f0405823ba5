#include "screens/fillin/tilefill.h"

namespace courseware {

namespace {

// "4" or "4 below=9 then=8": one value for every tile, or one below an index and another from it.
template <class T>
std::function<T(int)> byRange(const BaseScreen& s, const stage::Node& n, T dflt) {
    T first = static_cast<T>(s.dataArg(n, 0, static_cast<double>(dflt)));
    if (!n.has("below")) return [first](int) { return first; };
    int below = static_cast<int>(s.dataNumber(n, "below", 0));
    T then = static_cast<T>(s.dataNumber(n, "then", static_cast<double>(first)));
    return [first, below, then](int t) { return t < below ? first : then; };
}

}  // namespace

TileFillParams TileFillScreen::params(const BaseScreen& s) {
    TileFillParams p;
    const stage::Node& tiles = s.data("tiles");
    p.aNum = static_cast<int>(s.dataArg(tiles, 0, 0));
    std::string labels = s.dataText(tiles, "labels", "scene");
    if (labels.rfind("index+", 0) == 0) {
        int k = stage::textToInt(labels.substr(6));
        for (int i = 0; i < p.aNum; ++i) p.labels.push_back(std::to_string(i + k));
    } else if (labels != "scene") {
        p.labels = BaseScreen::words(labels);
        if (static_cast<int>(p.labels.size()) != p.aNum)
            s.debug(s.instance().def().sourceFile + ": 'tiles' gives " + std::to_string(p.labels.size()) +
                    " labels for " + std::to_string(p.aNum) + " tiles");
    }
    const stage::Node& cells = s.data("cells");
    p.rows = s.dataText(cells, "rows", "a");
    p.sArrNum = static_cast<int>(s.dataNumber(cells, "count", 0));
    p.limit = byRange<int>(s, s.data("limit"), 1);
    p.scale = byRange<double>(s, s.data("copyscale"), 1.0);
    p.itemBox = s.dataText(s.data("hit"), "rule", "cellbox") == "itembox";
    p.traceRows = s.dataText(s.data("trace"), "rows", "");
    return p;
}

TileFillScreen::TileFillScreen(stage::SceneInstance& s) : BaseScreen(s), frame(*this), check(*this) {}

void TileFillScreen::setup() {
    fill = std::make_unique<TileFill>(*this, params(*this));
    const std::string& rows = fill->params().rows;
    rules.assign(rows.size(), RowRule{});
    for (const stage::Node* n : dataAll("key")) {
        if (n->args.size() < 2) continue;
        size_t r = rows.find(n->args[0].text);
        if (r == std::string::npos) {
            debug(instance().def().sourceFile + ": a key for the unknown row '" + n->args[0].text + "'");
            continue;
        }
        rules[r].key = words(n->args[1].text);
        if (static_cast<int>(rules[r].key.size()) != fill->params().sArrNum)
            debug(instance().def().sourceFile + ": row " + n->args[0].text + " has " +
                  std::to_string(fill->params().sArrNum) + " cells but its key " + std::to_string(rules[r].key.size()) +
                  " entries");
    }
    for (const stage::Node* n : dataAll("sum")) {
        if (n->args.size() < 2) continue;
        size_t r = rows.find(n->args[0].text);
        if (r != std::string::npos) rules[r].total = n->args[1].text;
    }
    bool open = false;
    for (const auto& r : rules)
        for (const auto& k : r.key)
            if (k == "*") open = true;
    frame.wire([this] { fill->restartF(); },
               open ? std::function<void()>([this] { check.panduan([this] { return jisuan(); },
                                                                    [this] { return openCellsFilled(); }); })
                    : std::function<void()>([this] { check.panduan([this] { return jisuan(); }); }));
    fill->setup();
}

bool TileFillScreen::jisuan() {
    flag = false;
    int cells = fill->sArrNum();
    for (int r = 0; r < fill->bNum(); ++r) {
        const RowRule& rule = rules[static_cast<size_t>(r)];
        if (!rule.total.empty()) {
            // The last cell shows the total; the values before it add up to the last one's.
            if (fill->cellText(r, cells - 1) != rule.total) return flag = false;
            long sum = 0;
            for (int n = 0; n + 1 < cells; ++n) sum += stage::textToInt(fill->cellText(r, n));
            if (sum != stage::textToInt(fill->cellText(r, cells - 1))) return flag = false;
            flag = true;
            continue;
        }
        for (int n = 0; n < cells; ++n) {
            if (n >= static_cast<int>(rule.key.size())) return flag = false;
            const std::string& k = rule.key[static_cast<size_t>(n)];
            if (k == "*") continue;
            if (fill->cellText(r, n) != k) return flag = false;
            flag = true;
        }
    }
    return flag;
}

bool TileFillScreen::openCellsFilled() const {
    for (int r = 0; r < fill->bNum(); ++r) {
        const RowRule& rule = rules[static_cast<size_t>(r)];
        for (size_t n = 0; n < rule.key.size(); ++n)
            if (rule.key[n] == "*" && fill->cellText(r, static_cast<int>(n)) == "99") return false;
    }
    return true;
}

}  // namespace courseware
