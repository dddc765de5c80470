#pragma once

#include <QString>
#include <QStringList>

// The index the Find window searches: every word of a record's name, address, city, district and
// state, and the digits of its PIN, phone and mobile numbers, each with the serial numbers of the
// records that hold it.
//
// It is two ordinary tables kept right by triggers on MstReco, so that every writer keeps it:
// either window, another copy of the program, or any other program that writes the file.
// - MstRecoWords (Bucket, Word, Ids): one row for each word of each bucket of serial numbers;
//   Ids holds one character for each record of the bucket that has the word (Posting).
// - MstRecoWordsTail (Chunk): the records of that chunk of serial numbers and above are not in
//   MstRecoWords yet, and a search reads their words where they stand. A save into the newest
//   chunk so writes nothing to the index; the save that begins the next chunk writes the words
//   of the one before in one statement, each word's row once.
//
// A PostgreSQL server keeps the same tables and keys (serverCreation): its triggers part the words
// with regexp_split_to_table where these use json_each, make a posting with chr() where these use
// char(), look for one with strpos() where these use instr(), join them with string_agg where
// these use group_concat, and append with the same INSERT ... ON CONFLICT (Bucket, Word) DO UPDATE.
namespace WordIndex {

// Records are grouped by serial number, 16,384 to a bucket (Id >> BucketBits): the index is read
// a bucket at a time from the newest, so that a search that finds many records stops early.
constexpr int BucketBits = 14;
// The tail, the newest chunk of 64 serial numbers (Id >> ChunkBits), is read record by record: a
// search reads its words through the triggers' own expression, about 6 µs a record.
constexpr int ChunkBits = 6;

// A record's place in its bucket as one character, U+4000 to U+7FFF: three bytes of UTF-8, and a
// whole character, so that replace() takes one out of a row without a separator.
constexpr char32_t PostingBase = 0x4000;

// Words are parted at spaces, line feeds, returns and tabs only: Kruti Dev 010 uses punctuation
// marks as letters. A number's digits are kept behind a space, which no word holds, so that
// digits typed find numbers alone; a word of text that is all digits (a house number) is left out,
// since digits typed never look for it.
constexpr char16_t NumberMark = u' ';

// The words and numbers of the row called row (NEW, OLD or a table alias) as a JSON array, for
// json_each; a word may come twice.
QString wordsOf(const QString& row);

// The tables, their triggers and the words of the records already in the file.
QStringList creation();

// The same on a PostgreSQL server, whose triggers run plpgsql; the words of a record come from
// the function MstRecoWordsOf.
QStringList serverCreation();

// Each record with each of its words, a row for each (Records.Id, Words.value), for a FROM clause.
QString recordsWithWords(bool server);
// Whether Words.value is a word the index holds: not all digits.
QString isIndexed(bool server);

} // namespace WordIndex
