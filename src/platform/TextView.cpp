/*
 * Shows, selects and copies plain text held as one string, with the selection kept as two
 * positions in it, anchor_ and cursor_. Keys, the mouse and select() end in moveCursor, which
 * scrolls the cursor into sight and asks for a repaint. The scroll bars hold the view's place: the
 * vertical value is the first line shown, the horizontal one the text units skipped at the start
 * of every line. Painting and hit testing both cut a slice of a line and lay it out the same way,
 * so a click lands where the glyph was drawn. The line index is built by lines() on first need and
 * dropped when the text changes.
 */
#include "platform/TextView.h"

#include "platform/Clipboard.h"
#include "platform/Errors.h"
#include "platform/TextViewAccessible.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace yurane::platform {

namespace {

constexpr int kMargin = 4; // pixels between the frame and the text

// No glyph is narrower than this: a slice of width / kNarrowestGlyph units fills any row.
constexpr int kNarrowestGlyph = 2;

} // namespace

// The movements that stepped() turns into a text position. keyPressEvent maps two standard keys to
// each, one that moves and one that selects.
enum class TextView::Step {
    NextChar,
    PreviousChar,
    NextLine,
    PreviousLine,
    NextPage,
    PreviousPage,
    StartOfLine,
    EndOfLine,
    StartOfDocument,
    EndOfDocument,
};

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
    // Done here so that the factory is in place before anything can ask for the accessible
    // interface of a view. Later views repeat the call without effect.
    InstallTextViewAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
}

void TextView::setPlainText(const QString& text) {
    text_ = text;
    // The index describes the old text, so it must go before anything calls lines() again. The
    // positions are reset too, since they could lie past the end of a shorter text.
    lines_.reset();
    anchor_ = 0;
    cursor_ = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    // A hidden view indexes the text when it is shown.
    if (isVisible()) {
        updateScrollBars();
    }
    viewport()->update();
}

QString TextView::selectedText() const {
    // The anchor lies after the cursor when the user selected backwards: anchor 7 and cursor 3
    // give the four units from 3.
    const qsizetype start = std::min(anchor_, cursor_);
    return text_.mid(start, std::max(anchor_, cursor_) - start);
}

void TextView::select(qsizetype anchor, qsizetype position) {
    // Positions from callers may lie outside the text, so both are clamped. The anchor is set
    // first and moveCursor told to select, as it would otherwise overwrite the anchor with the
    // cursor.
    anchor_ = std::clamp<qsizetype>(anchor, 0, text_.size());
    moveCursor(std::clamp<qsizetype>(position, 0, text_.size()), true);
}

// Sets both ends directly instead of through moveCursor, which would scroll the view to the end of
// the text.
void TextView::selectAll() {
    anchor_ = 0;
    cursor_ = text_.size();
    offerSelection();
    viewport()->update();
}

void TextView::copy() const {
    if (anchor_ != cursor_) {
        // A failed copy goes unreported, as the toolkit's own text boxes have it.
        ResumeNext([this] { Clipboard().SetText(selectedText()); });
    }
}

QMenu* TextView::createContextMenu() {
    // The toolkit's own captions, so that they follow its translation.
    auto* menu = new QMenu(this);
    QAction* copyItem = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                        this, [this] { copy(); });
    copyItem->setShortcut(QKeySequence::Copy);
    // Whether an entry is enabled is settled when the menu is built, so a menu kept for later
    // would not follow the selection; contextMenuEvent builds a new one each time.
    copyItem->setEnabled(anchor_ != cursor_);
    menu->addSeparator();
    QAction* allItem =
        menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this,
                        [this] { selectAll(); });
    allItem->setShortcut(QKeySequence::SelectAll);
    allItem->setEnabled(!text_.isEmpty());
    return menu;
}

// Not const, because the first call after setPlainText builds the index. The reference it returns
// holds only until the next setPlainText.
const TextLines& TextView::lines() {
    if (!lines_) {
        lines_.emplace(text_);
    }
    return *lines_;
}

void TextView::updateScrollBars() {
    const TextLines& text = lines();
    const int rows = rowsInSight();
    // The highest value is the one that puts the last line in the bottom row: 100 lines with 30
    // rows in sight give 0 to 70. A text that fits gives 0 to 0.
    verticalScrollBar()->setRange(0, static_cast<int>(std::max<qsizetype>(0, text.count() - rows)));
    verticalScrollBar()->setPageStep(rows);
    // Counted in the widest glyphs, so that the end of the longest line always comes into sight.
    const int columns = columnsInSight();
    horizontalScrollBar()->setRange(
        0, static_cast<int>(std::max<qsizetype>(0, text.longest() - columns)));
    horizontalScrollBar()->setPageStep(columns);
}

// Counts whole rows only: a height of 100 with a spacing of 16 gives 96 / 16 = 6. It is at least
// 1, so that a page step still moves in a tiny view.
int TextView::rowsInSight() const {
    return std::max(1, (viewport()->height() - kMargin) / fontMetrics().lineSpacing());
}

int TextView::columnsInSight() const {
    // A full-width character stands for the widest glyph, or the average width where the font's is
    // greater. The inner maximum below keeps a width of 0 from dividing by zero.
    const int widest =
        std::max(fontMetrics().horizontalAdvance(u"あ"_s), fontMetrics().averageCharWidth());
    return std::max(1, (viewport()->width() - kMargin) / std::max(1, widest));
}

int TextView::firstLine() const {
    return verticalScrollBar()->value();
}

// The part of the line from the horizontal scroll position that can be in sight.
TextView::Slice TextView::sliceOf(qsizetype line) {
    const TextLines& text = lines();
    const qsizetype end = text.end(line);
    // A line shorter than the scroll position gives an empty slice at its end. Both ends of the
    // slice stay clear of surrogate pairs, since half a pair cannot be drawn.
    const qsizetype start =
        outsidePair(std::min(text.start(line) + horizontalScrollBar()->value(), end));
    // Bounds the layout work however long the line is: a viewport 600 pixels wide takes at most
    // 302 units.
    const qsizetype sliceEnd =
        outsidePair(std::min(end, start + viewport()->width() / kNarrowestGlyph + 2));
    return {start, text_.mid(start, sliceEnd - start)};
}

void TextView::layOut(QTextLayout& layout, const Slice& slice) const {
    layout.setText(slice.text);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine().setPosition({0, 0});
    layout.endLayout();
}

// Moves a position that falls between the two halves of a surrogate pair to before the pair.
qsizetype TextView::outsidePair(qsizetype position) const {
    const bool inside = position > 0 && position < text_.size() &&
                        text_[position].isLowSurrogate() && text_[position - 1].isHighSurrogate();
    return inside ? position - 1 : position;
}

void TextView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const TextLines& text = lines();
    const int spacing = fontMetrics().lineSpacing();
    const qsizetype first = firstLine();
    // rowsInSight rounds down, so the extra lines fill the partly visible row at the bottom.
    const qsizetype last = std::min(text.count(), first + rowsInSight() + 2);
    // Without the focus the line is -1, which matches no row, and no caret is drawn.
    const qsizetype cursorLine = hasFocus() ? text.lineOf(cursor_) : -1;
    const qsizetype selectionStart = std::min(anchor_, cursor_);
    const qsizetype selectionEnd = std::max(anchor_, cursor_);
    QTextLayout::FormatRange selection;
    selection.format.setBackground(palette().brush(QPalette::Highlight));
    selection.format.setForeground(palette().brush(QPalette::HighlightedText));

    for (qsizetype line = first; line < last; ++line) {
        const Slice slice = sliceOf(line);
        QTextLayout layout;
        layOut(layout, slice);
        const QPointF at(kMargin, kMargin + static_cast<double>(line - first) * spacing);
        QList<QTextLayout::FormatRange> selections;
        const qsizetype from = std::max(selectionStart, slice.start);
        const qsizetype to = std::min(selectionEnd, slice.start + slice.text.size());
        // The selection is cut to the slice and made relative to it: 3 to 12 on a slice from 10 to
        // 20 gives start 0, length 2. Where the two do not meet, from is not below to and nothing
        // is highlighted.
        if (from < to) {
            selection.start = static_cast<int>(from - slice.start);
            selection.length = static_cast<int>(to - from);
            selections.append(selection);
        }
        layout.draw(&painter, at, selections);
        // Negative when the line is scrolled past the cursor; the caret is then out of sight and
        // must not be drawn.
        const qsizetype caret = cursor_ - slice.start;
        if (line == cursorLine && caret >= 0 && caret <= slice.text.size()) {
            layout.drawCursor(&painter, at, static_cast<int>(caret));
        }
    }
}

void TextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // updateScrollBars would build the line index, which a hidden view is to be spared. showEvent
    // catches up on sizes and fonts that changed meanwhile.
    if (isVisible()) {
        updateScrollBars();
    }
}

void TextView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    updateScrollBars();
}

void TextView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // The font decides the row height and the glyph widths, and so how many rows and columns the
    // bars must cover.
    if (event->type() == QEvent::FontChange && isVisible()) {
        updateScrollBars();
    }
}

void TextView::keyPressEvent(QKeyEvent* event) {
    static constexpr struct {
        QKeySequence::StandardKey key;
        Step step;
        bool select;
    } moves[] = {
        {QKeySequence::MoveToNextChar, Step::NextChar, false},
        {QKeySequence::SelectNextChar, Step::NextChar, true},
        {QKeySequence::MoveToPreviousChar, Step::PreviousChar, false},
        {QKeySequence::SelectPreviousChar, Step::PreviousChar, true},
        {QKeySequence::MoveToNextLine, Step::NextLine, false},
        {QKeySequence::SelectNextLine, Step::NextLine, true},
        {QKeySequence::MoveToPreviousLine, Step::PreviousLine, false},
        {QKeySequence::SelectPreviousLine, Step::PreviousLine, true},
        {QKeySequence::MoveToNextPage, Step::NextPage, false},
        {QKeySequence::SelectNextPage, Step::NextPage, true},
        {QKeySequence::MoveToPreviousPage, Step::PreviousPage, false},
        {QKeySequence::SelectPreviousPage, Step::PreviousPage, true},
        {QKeySequence::MoveToStartOfLine, Step::StartOfLine, false},
        {QKeySequence::SelectStartOfLine, Step::StartOfLine, true},
        {QKeySequence::MoveToEndOfLine, Step::EndOfLine, false},
        {QKeySequence::SelectEndOfLine, Step::EndOfLine, true},
        {QKeySequence::MoveToStartOfDocument, Step::StartOfDocument, false},
        {QKeySequence::SelectStartOfDocument, Step::StartOfDocument, true},
        {QKeySequence::MoveToEndOfDocument, Step::EndOfDocument, false},
        {QKeySequence::SelectEndOfDocument, Step::EndOfDocument, true},
    };
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // A plain movement drops the selection, as moveCursor takes the anchor along; a selecting one
    // leaves the anchor and offers the new selection.
    for (const auto& move : moves) {
        if (event->matches(move.key)) {
            moveCursor(stepped(move.step), move.select);
            if (move.select) {
                offerSelection();
            }
            return;
        }
    }
    // Anything else would change the text: the key goes to the window.
    event->ignore();
}

// Works out where a step leads without moving the cursor. The column counts text units and is
// taken from the cursor at each step: down from column 10 to a line of 4 units gives 4, and the
// next step starts from 4.
qsizetype TextView::stepped(Step step) {
    const TextLines& text = lines();
    const qsizetype line = text.lineOf(cursor_);
    const qsizetype column = cursor_ - text.start(line);
    const auto sameColumnOn = [&](qsizetype target) {
        // Steps past either end stay on the first or last line, in the same column. The clamp
        // needs at least one line in the index.
        target = std::clamp<qsizetype>(target, 0, text.count() - 1);
        return outsidePair(text.start(target) + std::min(column, text.length(target)));
    };
    switch (step) {
    case Step::NextChar:
        // From the end of a line the cursor goes straight to the start of the next, so it does not
        // stop inside the line break. At the end of the last line it stays.
        if (cursor_ == text.end(line)) {
            return line + 1 < text.count() ? text.start(line + 1) : cursor_;
        }
        // If one unit further is the middle of a pair, outsidePair leads back to the cursor, and
        // the step takes both halves: with a pair at 4 and 5, the cursor goes from 4 to 6.
        return outsidePair(cursor_ + 1) == cursor_ ? cursor_ + 2 : cursor_ + 1;
    case Step::PreviousChar:
        if (cursor_ == text.start(line)) {
            return line > 0 ? text.end(line - 1) : cursor_;
        }
        return outsidePair(cursor_ - 1);
    case Step::NextLine:
        return sameColumnOn(line + 1);
    case Step::PreviousLine:
        return sameColumnOn(line - 1);
    case Step::NextPage:
        return sameColumnOn(line + rowsInSight());
    case Step::PreviousPage:
        return sameColumnOn(line - rowsInSight());
    case Step::StartOfLine:
        return text.start(line);
    case Step::EndOfLine:
        return text.end(line);
    case Step::StartOfDocument:
        return 0;
    case Step::EndOfDocument:
        return text_.size();
    }
    return cursor_;
}

// Expects a position inside the text, as it does not clamp. Without select the anchor follows,
// which leaves nothing selected.
void TextView::moveCursor(qsizetype position, bool select) {
    cursor_ = position;
    if (!select) {
        anchor_ = position;
    }
    ensureCursorVisible();
    viewport()->update();
}

void TextView::ensureCursorVisible() {
    const TextLines& text = lines();
    const qsizetype line = text.lineOf(cursor_);
    QScrollBar* vertical = verticalScrollBar();
    if (line < vertical->value()) {
        vertical->setValue(static_cast<int>(line));
    } else if (line >= vertical->value() + rowsInSight()) {
        vertical->setValue(static_cast<int>(line - rowsInSight() + 1));
    }
    const qsizetype column = cursor_ - text.start(line);
    QScrollBar* horizontal = horizontalScrollBar();
    if (column < horizontal->value()) {
        // Columns are counted in the widest glyphs, so narrow text scrolls before the cursor
        // reaches the edge. With 50 columns from 0, column 70 scrolls to 20.
        horizontal->setValue(static_cast<int>(column));
    } else if (column > horizontal->value() + columnsInSight()) {
        horizontal->setValue(static_cast<int>(column - columnsInSight()));
    }
}

qsizetype TextView::positionAt(QPoint point) {
    const TextLines& text = lines();
    const int spacing = fontMetrics().lineSpacing();
    // Rounded down, not towards zero: with a spacing of 16, y = -2 gives row -1, while integer
    // division would give 0 and a drag above the view would not scroll up.
    const auto row = static_cast<qsizetype>(std::floor(double(point.y() - kMargin) / spacing));
    const qsizetype line = std::clamp<qsizetype>(firstLine() + row, 0, text.count() - 1);
    const Slice slice = sliceOf(line);
    QTextLayout layout;
    layOut(layout, slice);
    // xToCursor counts from the start of the slice, so the slice's own position is added to get
    // one in the text.
    return slice.start + layout.lineAt(0).xToCursor(point.x() - kMargin);
}

void TextView::mousePressEvent(QMouseEvent* event) {
    // Other buttons leave the cursor alone, so a right click keeps the selection that the context
    // menu is to copy.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    moveCursor(positionAt(event->position().toPoint()),
               event->modifiers().testFlag(Qt::ShiftModifier));
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
    // Dragging past an edge scrolls, as the cursor follows the pointer out of sight.
    if (event->buttons().testFlag(Qt::LeftButton)) {
        moveCursor(positionAt(event->position().toPoint()), true);
    }
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Offered once the drag ends, not at each move, since every offer copies the selected text
        // out.
        offerSelection();
    }
}

// Where the system has a primary selection (X11), what is selected is offered there too, for a
// middle-click paste, as the toolkit's own text boxes do.
void TextView::offerSelection() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // An empty selection is not offered, so a click that only moves the cursor leaves the earlier
    // primary selection in place.
    if (clipboard->supportsSelection() && anchor_ != cursor_) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createContextMenu());
    // Blocks until the menu closes; the menu is deleted after that.
    menu->exec(event->globalPos());
}

void TextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret is painted only with the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// The distances are not needed: paintEvent reads the place from the scroll bars and draws the rows
// anew.
void TextView::scrollContentsBy(int, int) {
    viewport()->update();
}

} // namespace yurane::platform
