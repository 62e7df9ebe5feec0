#pragma once

#include "core/TextLines.h"

#include <QAbstractScrollArea>

#include <optional>

class QMenu;
class QTextLayout;

namespace yurane::platform {

// A read-only text box for texts of any size. It shares the text instead of copying it, indexes
// the lines only once it is shown (a hidden view costs nothing when its text is set), and lays out
// only the lines in sight. Lines do not wrap: the horizontal scroll bar moves by characters. The
// user selects with the mouse or Shift and the movement keys, and copies with Ctrl+C or the
// context menu.
class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TextView(QWidget* parent);

    void setPlainText(const QString& text);
    QString toPlainText() const { return text_; }

    QString selectedText() const;
    qsizetype cursorPosition() const { return cursor_; }
    // The other end of the selection; equal to the cursor position when nothing is selected.
    qsizetype anchorPosition() const { return anchor_; }
    void select(qsizetype anchor, qsizetype position);
    void selectAll();
    void copy() const;
    // "Copy" and "Select All"; the caller owns the menu.
    QMenu* createContextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Step;
    struct Slice {
        qsizetype start; // text position of the slice's first unit
        QString text;
    };

    const TextLines& lines();
    void updateScrollBars();
    int rowsInSight() const;
    int columnsInSight() const;
    int firstLine() const;
    Slice sliceOf(qsizetype line);
    void layOut(QTextLayout& layout, const Slice& slice) const;
    qsizetype positionAt(QPoint point);
    qsizetype stepped(Step step);
    qsizetype outsidePair(qsizetype position) const;
    void moveCursor(qsizetype position, bool select);
    void ensureCursorVisible();
    void offerSelection() const;

    QString text_;
    std::optional<TextLines> lines_; // built on first need
    qsizetype anchor_ = 0;
    qsizetype cursor_ = 0;
};

} // namespace yurane::platform
