/*
 * Sets up a QTableView as a read-only, row-selecting list with fixed 18-pixel rows, no grid and no
 * built-in scroll bars, painted by a private delegate. The delegate asks the list's ColoursFor for
 * each cell's colours. ColoursFor reads the row's first-column text as a number and compares it
 * with the current number, then falls back to the selection, the model's foreground colour and
 * alternating greys. Init creates the skinned scroll bar as a sibling in the parent. Resize and
 * move events keep that bar on the list's right edge, so the list needs a parent before Init has
 * any effect.
 */
#include "gui/widgets/cskinlistctrl.h"

#include "gui/skin/skincolors.h"
#include "gui/widgets/cskinheaderctrl.h"
#include "gui/widgets/cskinverticlescrollbar.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kTextPadding = 3;

// Paints whole cells in the list's colours, so the style adds no highlight or focus frame.
class SkinRowDelegate : public QStyledItemDelegate {
public:
    explicit SkinRowDelegate(CSkinListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Selection comes from the view's option state; with SelectRows every cell of a selected
        // row carries it, so the whole row is recoloured.
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // Colours depend only on the row, so every column of a row gets the same pair.
        const CSkinListCtrl::RowColours colours = list_->ColoursFor(index.row(), selected);
        painter->fillRect(option.rect, colours.background);
        const QRect textRect = option.rect.adjusted(kTextPadding, 0, -kTextPadding, 0);
        // Text is elided on the right to the padded width; a 60-pixel cell leaves 54 pixels for
        // text.
        const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                           Qt::ElideRight, textRect.width());
        painter->setPen(colours.text);
        painter->setFont(option.font);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }

private:
    CSkinListCtrl* list_;
};

}  // namespace

CSkinListCtrl::CSkinListCtrl(QWidget* parent)
    : QTableView(parent), header_(new CSkinHeaderCtrl(this)) {
    setHorizontalHeader(header_);
    verticalHeader()->hide();
    // The vertical header is hidden but still governs row heights; setting both default and
    // minimum to kRowHeight keeps rows at 18 pixels.
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    // Both built-in bars are off; the vertical QScrollBar still exists and holds the range that
    // the skinned bar reads and drives.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-item scrolling makes the hidden scroll bar's value count rows, which the skinned bar's
    // thumb arithmetic works in.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new SkinRowDelegate(this));
    // Compact rows: the pane's narrow date and time columns must fit their texts.
    QFont rows(QStringLiteral("DejaVu Sans Condensed"));
    rows.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("NanumGothic"),
                      QStringLiteral("Sans Serif")});
    rows.setPixelSize(11);
    setFont(rows);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, skin::kBackground);
    colours.setColor(QPalette::Window, skin::kBackground);
    colours.setColor(QPalette::Text, skin::kText);
    setPalette(colours);
    // Filling the viewport with the Base colour paints the area below the last row in the list's
    // background.
    viewport()->setAutoFillBackground(true);
}

void CSkinListCtrl::Init() {
    // A second call, or a call while the list has no parent, does nothing, so only one scroll bar
    // is ever created.
    if (scrollBar_ != nullptr || parentWidget() == nullptr) {
        return;
    }
    scrollBar_ = new CSkinVerticleScrollbar(parentWidget());
    scrollBar_->SetList(this);
    PlaceScrollBar();
    scrollBar_->show();
    scrollBar_->raise();
}

void CSkinListCtrl::SetCurrentNumber(int number) {
    // Repaints only on a real change; every visible row may change colour, so the whole viewport
    // is updated.
    if (currentNumber_ != number) {
        currentNumber_ = number;
        viewport()->update();
    }
}

CSkinListCtrl::RowColours CSkinListCtrl::ColoursFor(int row, bool selected) const {
    // Without a model the index is invalid, its data is empty, toInt fails and no row counts as
    // current.
    const QModelIndex first = model() != nullptr ? model()->index(row, 0) : QModelIndex();
    bool isNumber = false;
    // Only an integer first column can match; with currentNumber_ at 12, a row whose first cell
    // reads "12" is current. At the initial -1 only a cell reading "-1" matches.
    const int number = first.data(Qt::DisplayRole).toString().toInt(&isNumber);
    if (isNumber && number == currentNumber_) {
        return {skin::kText, skin::kListCurrentRow};
    }
    // The order of checks makes the current row win over the selection, and the selection win over
    // the model's foreground colour.
    if (selected) {
        return {skin::kSelectionText, skin::kSelection};
    }
    const QVariant foreground = first.data(Qt::ForegroundRole);
    const QColor text = foreground.canConvert<QColor>() ? foreground.value<QColor>() : skin::kText;
    // Odd rows (1, 3, ...) get kPanel and even rows kHighlight, whatever the model's foreground
    // colour.
    return {text, row % 2 == 1 ? skin::kPanel : skin::kHighlight};
}

void CSkinListCtrl::PlaceScrollBar() {
    if (scrollBar_ == nullptr) {
        return;
    }
    // geometry() is in parent coordinates, the same ones the sibling scroll bar uses. A list at x
    // 10, width 200, height 100 puts the bar at x 188, 20 wide and 102 high.
    const QRect list = geometry();
    // x = right - 22 with the right edge exclusive, down to two pixels below the list.
    scrollBar_->setGeometry(list.x() + list.width() - 22, list.y(), kScrollBarWidth,
                            list.height() + 2);
}

void CSkinListCtrl::resizeEvent(QResizeEvent* event) {
    // The base handler runs first so the view lays itself out before the bar is moved.
    QTableView::resizeEvent(event);
    PlaceScrollBar();
}

void CSkinListCtrl::moveEvent(QMoveEvent* event) {
    QTableView::moveEvent(event);
    PlaceScrollBar();
}
