#pragma once

#include "commands/Command.h"

// kalvora backup FILE: a checked copy of the directory file, made while it may be in use.
class BackupFile : public Command {
public:
    BackupFile();

protected:
    bool takesArguments() const override { return true; }
    int execute(const QCommandLineParser& parser, Streams& streams) const override;
};

// kalvora restore FILE: a checked backup in place of the directory file, the current one kept.
class RestoreFile : public Command {
public:
    RestoreFile();

protected:
    bool takesArguments() const override { return true; }
    int execute(const QCommandLineParser& parser, Streams& streams) const override;
};
