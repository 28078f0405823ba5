#include "screens/play/toys.h"

namespace courseware {

void ToyItems::declare(stage::DataSchema& d, bool rotate) {
    using V = stage::ValueSpec;
    d.line("toys").arg(V::integer(1, 200)).requireArgs(1).prop("prefix", V::word()).prop("in", V::word());
    d.line("labels").many().arg(V::span(0, 199)).arg(V::list(200)).requireArgs(2);
    CopyTable::declare(d);
    if (rotate) d.line("rotate");
}

void ToyItems::setup() {
    const stage::Node& toys = s_.data("toys");
    int n = s_.dataArgInt(toys, 0, 0);
    std::string prefix = s_.dataText(toys, "prefix", "btn");
    std::string in = s_.dataText(toys, "in", "");
    if (!in.empty()) prefix = in + "." + prefix;

    TileFillParams p;
    for (int k = 0; k < n; ++k) p.tiles.push_back(prefix + std::to_string(k));
    p.copies = CopyTable::read(s_, CopyRule{1, 1, false});
    p.layer = layer_;
    rotates = !s_.dataAll("rotate").empty();
    if (rotates) {
        p.made = [this](stage::Element&) {
            flag = true;
            if (stage::Element* b = btnRotate_.get()) b->setEnabled(true);
        };
        // The copy pressed last; a release on a copy (which the fill-in also counts) leaves it.
        p.pressed = [this](stage::Element& copy) {
            flag = false;
            toy_mc = stage::Handle<>(&copy);
        };
    }

    // Labels by range; an item outside every range keeps the label its scene gives it.
    for (const stage::Node* line : s_.dataAll("labels")) {
        auto [from, to] = stage::readSpan(line->args[0].text);
        std::vector<std::string> labels = s_.labelsFor(line->line, line->args[1].text, from, to - from + 1);
        if (static_cast<int>(labels.size()) != to - from + 1 || to >= n) {
            s_.problem(line->line, "'labels " + line->args[0].text + "' gives " + std::to_string(labels.size()) +
                                       " labels for items " + line->args[0].text + " of " + std::to_string(n));
            continue;
        }
        for (int k = from; k <= to; ++k) s_.need(p.tiles[static_cast<size_t>(k)]).setText(labels[static_cast<size_t>(k - from)]);
    }

    fill_ = std::make_unique<TileFill>(s_, std::move(p));
    fill_->setup();
    if (rotates) {
        stage::Element& b = s_.need("btnRotate");
        btnRotate_ = stage::Handle<>(&b);
        b.setEnabled(false);
        s_.onClick(b, [this](stage::Element&) { ToyRotate(); });
    }
}

stage::Element* ToyItems::toTurn() const {
    if (!fill_) return nullptr;
    return flag ? fill_->newest() : toy_mc.get();
}

void ToyItems::ToyRotate() {
    if (stage::Element* c = toTurn()) c->setRotation(c->rotation() + 90);
}

}  // namespace courseware
