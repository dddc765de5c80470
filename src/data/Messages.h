#pragma once

#include "data/RecordError.h"

#include <QString>

// The words of every unexpected-error message the program shows, in one place. They live in the
// lowest layer so that every layer above can use them.
namespace Messages {

// The record layer's own failures.
QString noCurrentRecord();
QString unknownField(const QString& name);
QString unknownField(int position);
QString notUpdatable();

// Why SQLite failed with this result code, primary or extended: a reason the user can act on.
QString reason(qint64 code);

// A failure of the directory file: what failed and why, then the database's own message.
QString failure(const RecordError& error);

// A failure from outside the record layer, with its own message underneath when it has one.
QString unexpected(const QString& message);

// The suggestion lists under the City and State fields.
QString suggestionsUnread();

// The picture file a photo is stored from.
QString pictureNotFound();
QString pictureIsAFolder();
QString pictureNotPermitted();
QString pictureNotOpened(const QString& reason);
QString pictureCutShort();

} // namespace Messages
