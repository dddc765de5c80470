#include "photo/SavePic.h"

#include "data/Conversions.h"
#include "data/Messages.h"
#include "data/RecordError.h"
#include "data/Recordset.h"

#include "ui/MessageBox.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// File errors are numbered as the system numbers them (errno), so that the number means something
// on this system.
RecordError openError(const QString& path, const QFile& file)
{
    const QFileInfo info(path);
    if (!info.exists())
        return RecordError(ENOENT, Messages::pictureNotFound());
    if (info.isDir())
        return RecordError(EISDIR, Messages::pictureIsAFolder());
    if (file.error() == QFileDevice::PermissionsError || !info.isReadable())
        return RecordError(EACCES, Messages::pictureNotPermitted());
    return RecordError(EIO, Messages::pictureNotOpened(file.errorString()));
}

void showErrorBox(const Recordset& photoSet, const RecordError& error)
{
    QString folio;
    try {
        folio = ValueText(photoSet.value(0));
    } catch (const RecordError&) {
        // No current row: no folio number to show.
    }
    ui::showMessage({.text
        = QStringLiteral("Folio No.: %1 \r\nError No.: %2 %3").arg(folio).arg(error.number()).arg(error.description()),
        .icon = ui::Icon::Exclamation,
        .title = QString::number(error.number())});
}

void refuse(const QString& text)
{
    ui::showMessage({.text = text, .icon = ui::Icon::Exclamation, .title = QStringLiteral("Invalid")});
}

} // namespace

bool SavePic::StorePicture(Recordset& photoSet, const QString& path)
{
    const QString trimmed = TrimSpaces(path);
    QFile file(trimmed);
    if (QFileInfo(trimmed).isDir() || !file.open(QIODevice::ReadOnly)) {
        showErrorBox(photoSet, openError(trimmed, file));
        refuse(trimmed + QStringLiteral(" empty or not found."));
        return false;
    }
    const qint64 length = file.size();
    if (length == 0) {
        refuse(trimmed + QStringLiteral(" empty or not found."));
        return false;
    }
    if (length > LargestPicture) {
        refuse(QStringLiteral("Picture is too large! Take a small Picture"));
        return false;
    }

    try {
        // Never more than one piece in memory.
        const qint64 remainder = length % PieceSize;
        qint64 piece = remainder > 0 ? remainder : PieceSize;
        for (qint64 stored = 0; stored < length; stored += piece, piece = PieceSize) {
            const QByteArray bytes = file.read(piece);
            if (bytes.size() != piece)
                throw RecordError(EIO, Messages::pictureCutShort());
            photoSet.appendChunk(QStringLiteral("Pic"), bytes);
        }
        photoSet.setValue(QStringLiteral("PicLen"), qint32(length));
    } catch (const RecordError& error) {
        showErrorBox(photoSet, error);
        return false;
    }
    return true;
}
