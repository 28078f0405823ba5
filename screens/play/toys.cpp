/*
 * Turns the data lines into the parameters of a TileFill, which does the copying, and adds the
 * labels and the rotate button around it. Set-up collects names, copy rules and callbacks first
 * and then moves them into the fill-in. The callbacks for a copy made and a copy pressed share one
 * flag with the rotate button, which decides whose turn a click gives.
 */
#include "screens/play/toys.h"

namespace courseware {

const stage::Schema<ToyItems::Data>& ToyItems::schema() {
    static const stage::Schema<Data> schema = [] {
        using L = Data::Labels;
        stage::Schema<Data> s("the toy items");
        s.line("toys")
            .arg(&Data::count, value::integer(1, 200), stage::required)
            .prop("prefix", &Data::prefix, value::word(), "btn")
            .prop("in", &Data::in, value::word(), "");
        s.lines("labels", &Data::labels)
            .arg(&L::range, value::span(0, 199), stage::required)
            .arg(&L::labels, value::list(200), stage::required)
            .at(&L::at);
        return s;
    }();
    return schema;
}

void ToyItems::setup(bool rotates) {
    const Data d = s_.read(schema());
    const int n = d.count;
    // With in=panelHost and the prefix btn the first item is panelHost.btn0; without `in` it is
    // btn0.
    const std::string prefix = d.in.empty() ? d.prefix : d.in + "." + d.prefix;

    TileFillParams p;
    for (int k = 0; k < n; ++k) p.tiles.push_back(prefix + std::to_string(k));
    p.copies = CopyTable::read(s_, CopyRule{1, 1, false});
    p.layer = layer_;
    if (rotates) {
        p.made = [this](stage::Element&) {
            turnsNewest_ = true;
            // Set-up leaves the button disabled, so it takes its first click only once a copy has
            // been made.
            if (stage::Element* b = rotateButton_.get()) b->setEnabled(true);
        };
        // The copy pressed last; a release on a copy (which the fill-in also counts) leaves it.
        p.pressed = [this](stage::Element& copy) {
            turnsNewest_ = false;
            pressedLast_ = stage::Handle<>(&copy);
        };
    }

    // Labels by range; an item outside every range keeps the label its scene gives it.
    for (const Data::Labels& line : d.labels) {
        const auto [from, to] = line.range.value;
        const std::string& range = line.range.text;
        std::vector<std::string> labels = s_.labelsFor(line.at.line, line.labels.text, from, to - from + 1);
        // For `labels 9-11` the line must give 11 - 9 + 1 = 3 labels and the screen must have at
        // least 12 items. A line that fails is reported and skipped, which keeps the loop below
        // inside both lists.
        if (static_cast<int>(labels.size()) != to - from + 1 || to >= n) {
            s_.problem(line.at.line, "'labels " + range + "' gives " + std::to_string(labels.size()) +
                                         " labels for items " + range + " of " + std::to_string(n));
            continue;
        }
        // The names are read from p.tiles, so the labels have to be written before p is moved into
        // the fill-in.
        for (int k = from; k <= to; ++k) s_.need(p.tiles[static_cast<size_t>(k)]).setText(labels[static_cast<size_t>(k - from)]);
    }

    fill_ = std::make_unique<TileFill>(s_, std::move(p));
    fill_->setup();
    if (rotates) {
        stage::Element& b = s_.need("btnRotate");
        rotateButton_ = stage::Handle<>(&b);
        b.setEnabled(false);
        s_.onClick(b, [this](stage::Element&) { onRotateClicked(); });
    }
}

stage::Element* ToyItems::toTurn() const {
    if (!fill_) return nullptr;
    return turnsNewest_ ? fill_->newest() : pressedLast_.get();
}

void ToyItems::onRotateClicked() {
    if (stage::Element* c = toTurn()) c->setRotation(c->rotation() + 90);
}

}  // namespace courseware
