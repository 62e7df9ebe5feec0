#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>

namespace yurane::platform {

// The program's own text on the clipboard. Other programs get it as UTF-8, encoded once per
// write however often they paste it (QMimeData would encode the whole text on every request).
class TextMimeData final : public QMimeData {
    Q_OBJECT
public:
    explicit TextMimeData(QString text);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const QByteArray& utf8() const;

    QString text_;
    mutable QByteArray utf8_;
    mutable bool encoded_ = false;
};

} // namespace yurane::platform
