#pragma once

// A backup of the directory file to a chosen file, and a backup put back, from the windows; both
// run off the windows' thread behind a progress dialog with Cancel.
namespace DirectoryCopies {

// Asks for the backup's name, copies and checks it, and says how it went.
void BackupToChosenFile();

// Asks for the backup and a confirmation, then puts it in place of the directory file.
void RestoreChosenFile();

} // namespace DirectoryCopies
