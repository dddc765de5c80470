#pragma once

#include <QStringList>

// The index the Find window searches: every word of a record's name, address, city, district and
// state, and the digits of its PIN, phone and mobile numbers, each with the record's serial number.
//
// It is an ordinary table, MstRecoWords (Bucket, Word, Id), kept right by triggers on MstReco, so
// that every writer keeps it: either window, another copy of the program, or any other program
// that writes the file. A PostgreSQL backend serves the same table and primary key; its triggers
// part the words with regexp_split_to_table where these use json_each.
namespace WordIndex {

// Records are grouped by serial number, 16,384 to a bucket (Id >> BucketBits): the index is read
// a bucket at a time from the newest, so that a search that finds many records stops early. The
// first 127 buckets (two million records) take one byte in each entry.
constexpr int BucketBits = 14;

// Words are parted at spaces, line feeds, returns and tabs only: Kruti Dev 010 uses punctuation
// marks as letters. A number's digits are kept behind a space, which no word holds, so that
// digits typed find numbers alone; a word of text that is all digits (a house number) is left out,
// since digits typed never look for it.
constexpr char16_t NumberMark = u' ';

// The table, its triggers and the words of the records already in the file.
QStringList creation();

} // namespace WordIndex
