#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

namespace hindi {

// The script a record's texts are in: Latin (the Entry window, imports), Kruti Dev 010 text
// (the Search and Update window) or Unicode Devanagari (imports).
enum class Script { Latin, KrutiDev, Devanagari };

// The texts of a record as stored.
struct RecordTexts {
    QString salutation;
    QString name;
    QString address;
    QString city;
    QString district;
    QString state;
};

// Decided by the name, address, city, district and state together; the salutation settles only
// a record they leave undecided, since the Search and Update window writes its Kruti Dev
// salutation over a Latin record it updates.
Script recordScript(const RecordTexts& record);

// How many words of a text read as Kruti Dev text and how many as Latin.
struct ScriptVotes {
    int kruti = 0;
    int latin = 0;
};

// recordScript for record after record: the votes of the places and salutations, which repeat,
// and which words convert in full are kept (up to a bound). Not shared between threads.
class RecordScripts {
public:
    Script of(const RecordTexts& record);

private:
    QHash<QString, ScriptVotes> m_votes;
    // Whether each word converts without a problem.
    QHash<QString, bool> m_syllables;
};

// Whether every word of the UTF-8 text votes Latin or not at all, for certain and at once: ASCII
// with no small letter and none of the symbols Kruti Dev text types. A record whose six texts are
// all such is Latin.
bool votesLatinOnly(QByteArrayView utf8);

// The spellings that each Latin word typed in capitals, as the windows type it, stands for:
// itself first, then with capitals only where its parts begin (Ram, O'Brien) and in small
// letters, as lists brought in write names; those that read as Kruti Dev text are left out (jk
// is रा, not JK).
QList<QStringList> latinSpellings(const QStringList& words);

// Whether the text holds a Unicode Devanagari character.
bool hasDevanagari(const QString& text);

} // namespace hindi
