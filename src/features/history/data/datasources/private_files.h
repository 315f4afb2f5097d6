#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "features/history/domain/entities/history_problem.h"

namespace kestrow::private_files {

// The files the history keeps (the database and the phases waiting for it) are the user's alone:
// they live in folders of the user's own that no one else may write to, so that no one else can
// put a link or a file of theirs where Kestrow writes; the folders Kestrow makes are 0700 and its
// files 0600. Nothing here follows a symbolic link at a file's own place or at its folder's.

// Why `folder` is no place for Kestrow's files, or nullopt when it is: it must be a folder itself,
// not a link to one, belong to this user and be writable by no one else. `what` begins the
// sentence ("The history folder"). A folder that does not exist is none of these problems.
std::optional<HistoryProblem> folderProblem(const QString& folder, const std::string& what);

// Makes `folder`, and any folder missing above it, each new one with mode 0700 (one that exists
// keeps its mode). The problem when one cannot be made.
std::optional<HistoryProblem> makeFolders(const QString& folder, const std::string& what);

// Takes the group's and others' bits off `folder`, Kestrow's own folder, when it is a folder of
// this user's and not a link; anything else is left as it is.
void keepFolderPrivate(const QString& folder);

// Why the file at `path` cannot be opened as one of Kestrow's: a symbolic link, or not a regular
// file. nullopt when it is a regular file or absent.
std::optional<HistoryProblem> fileProblem(const QString& path, const std::string& what);

// Replaces the file at `path` with `bytes`: they are written to a new file beside it (0600,
// made new, so never through a link), flushed to the disk, and that file renamed over the old one,
// whose folder entry is flushed too. On any failure the old file stays as it was, the new one is
// removed, and the reason comes back.
std::optional<std::string> replaceWhole(const QString& path, std::string_view bytes);

// Removes the new files replaceWhole left beside `path` when it was killed between the write and
// the rename: regular files of this user's, in that folder, named as only it names them (the
// file's name, ".new-" and six random characters). Nothing else is touched.
void removeLeftovers(const QString& path);

}  // namespace kestrow::private_files
