/*
 * Lets assistive technology read a TextView and set its cursor and selection. Qt asks the
 * installed factory for an interface to a widget, and the factory answers for TextView alone. The
 * object keeps no copy of the text or selection: it reads them from the view when asked, and
 * changes go through select(), which clamps them and scrolls.
 */
#include "platform/TextViewAccessible.h"

#include "platform/TextView.h"

#include <QAccessibleWidget>

#include <algorithm>
#include <limits>

namespace yurane::platform {

namespace {

class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextViewAccessible(TextView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            // The cast matters, as the caller gets a bare void pointer and the text interface is
            // the second base, at another address than the object's start.
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The role says editable text, so the state has to tell that the user cannot change it.
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // There is at most one selection, index 0; any other index yields the empty range 0 to 0.
        // The ends are put in order, as the anchor may follow the cursor.
        if (selectionIndex == 0 && selectionCount() == 1) {
            *startOffset = offset(std::min(view().anchorPosition(), view().cursorPosition()));
            *endOffset = offset(std::max(view().anchorPosition(), view().cursorPosition()));
        }
    }
    int selectionCount() const override {
        return view().anchorPosition() != view().cursorPosition() ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override {
        // The view holds a single selection, so adding one replaces it.
        view().select(startOffset, endOffset);
    }
    void removeSelection(int) override {
        view().select(view().cursorPosition(), view().cursorPosition());
    }
    void setSelection(int, int startOffset, int endOffset) override {
        view().select(startOffset, endOffset);
    }
    int cursorPosition() const override { return offset(view().cursorPosition()); }
    void setCursorPosition(int position) override { view().select(position, position); }
    using QAccessibleWidget::text;
    QString text(int startOffset, int endOffset) const override {
        return view().toPlainText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return offset(view().toPlainText().size()); }
    // Where a character is on the screen is not kept; assistive technology then does without.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // Selecting the range is what scrolls: the cursor goes to its end and is brought into
        // sight.
        view().select(startIndex, endIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    // The cast holds because accessibleFor creates this object only for a TextView.
    TextView& view() const { return *static_cast<TextView*>(widget()); }
    // The interface counts in int: a longer text is offered up to that length.
    static int offset(qsizetype position) {
        return static_cast<int>(std::min<qsizetype>(position, std::numeric_limits<int>::max()));
    }
};

QAccessibleInterface* accessibleFor(const QString& className, QObject* object) {
    // Qt asks again with the names of the base classes, so a class derived from TextView is served
    // too. A null answer leaves the object to other factories.
    if (className == QLatin1StringView(TextView::staticMetaObject.className())) {
        return new TextViewAccessible(static_cast<TextView*>(object));
    }
    return nullptr;
}

} // namespace

void InstallTextViewAccessibility() {
    // A static local is initialised once, so the factory is installed once however many views are
    // made.
    static const bool installed = (QAccessible::installFactory(&accessibleFor), true);
    (void)installed;
}

} // namespace yurane::platform
