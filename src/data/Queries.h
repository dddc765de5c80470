#pragma once

#include "data/Query.h"
#include "data/Selection.h"

// Every query the windows run. Values typed or picked by the operator are bound, never spliced.
namespace Queries {

Query largestSerialNumber();
Query newestRecord();
Query appendRecord();
Query recordBySerialNumber(qint64 serialNumber);
// The texts that tell a record's script. Asked while a list is drawn: it never holds the window up.
Query scriptTextsOf(qint64 serialNumber);

Query latinSalutations();
Query hindiSalutations();
Query categories();
Query subCategories(const QString& category);
// Every column of the lists as the Lists window edits them: salutations in their order (Id,
// Latin, Hindi), and CateDonetion's rows by category and sub-category.
Query salutationRows();
Query categoryRows();
Query states();
Query citiesOfState(const QString& state);
Query recordsOf(const QString& state, const QString& city);

Query photoOf(qint64 serialNumber);
// The deleted records, the latest deleted first: serial number, name, city, when deleted.
Query trashContents();

// The photo's bytes alone, for reading it straight from its row.
Query photoBytes(qint64 serialNumber);

// The selected records after a serial number, at most limit of them, in serial-number order: the
// columns SelectionReader reads, and whether each has a photo, or with photos its photo's bytes.
Query selectedRecords(const Selection& selection, qint64 after, int limit, bool photos = false);
Query selectedCount(const Selection& selection);
// The directory's own identity (MstDirectory).
Query directoryIdentity();
Query appendPhoto();

// What an import reads and writes: the lists a row's texts are looked up in, and one statement
// for each row added (run kept: Connection::writeKept).
Query recordCount();
Query salutationList();
Query categoryList();
Query insertRecord(const QVariantList& columns);
Query insertPhoto(qint64 serialNumber, const QByteArray& picture, qint64 length);
Query insertSalutation(qint64 id, const QString& latin, const QString& hindi);
Query insertCategory(qint64 id, const QString& category, qint64 subId, const QString& subCategory);
Query deleteSalutations();
Query deleteCategories();

// How a typed beginning matches the letters of the stored values.
enum class LetterCase {
    Exact, // Kruti Dev text: a small and a capital letter are different letters
    Either, // Latin text: the letters A to Z also match a to z
};

// The distinct stored values that begin with what was typed, a typed % or _ a wildcard; neither
// query holds the window up while another program holds the file (it gives no rows then).
Query citySuggestions(const QString& beginning, LetterCase letters = LetterCase::Exact);
Query stateSuggestions(const QString& beginning, LetterCase letters = LetterCase::Exact);

// The Find window's queries (data/Find.h runs them). A search is one read of the file, begun and
// ended by these.
Query findBegin();
Query findEnd();
// The highest bucket of the word index at or
// below the one given.
Query findBucketAtOrBelow(qint64 bucket);
// The postings (WordIndex.h) of one bucket's words from first up to, not including, last.
Query findWordsInBucket(qint64 bucket, const QString& first, const QString& last);
// The first chunk of serial numbers whose words are not in the index yet.
Query findTail();
// The serial numbers from from on, in order, of the records that have a word from first up to,
// not including, last.
Query findWordsInTail(qint64 from, const QString& first, const QString& last);
// Whether a record has the serial number.
Query findSerialNumber(qint64 serialNumber);
// On a server, where each statement is a round trip, a search asks for every word at once: the
// words as a JSON array of [first, last] pairs (last null when nothing comes after first), each
// row naming its word by its place there from 0. These are a server's alone.
// Every bucket of the word index, the highest first.
Query findBucketsOnServer();
// (word, postings) of one bucket.
Query findWordsInBucketOnServer(qint64 bucket, const QString& rangesJson);
// (word, serial number) of the records from from on, by word and serial number.
Query findWordsInTailOnServer(const QString& rangesJson, qint64 from);
// The columns a Find line shows, of the records whose serial numbers are in a JSON array, newest first.
Query findLines(const QString& serialNumbersJson);

} // namespace Queries
