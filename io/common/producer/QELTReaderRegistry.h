#ifndef QELT_READER_REGISTRY_H
#define QELT_READER_REGISTRY_H

// What a reader tells a program that picks readers by a file's extension, and
// the one place where that program resolves an extension several readers take.
//
// Each reader exports one QELTReaderDescription: its name, the library under
// it with that library's version, the extensions it takes (lower case,
// without the dot) each with a priority, the options it understands, and a
// Read that fills a QELTImportedModel. A program adds the descriptions of the
// readers it was built with to one QELTReaderRegistry; Find gives the reader
// of an extension: the highest priority wins, and among equal priorities the
// reader added first. Header-only, like the rest of io/common.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "QELTBase.h"
#include "QELTProgress.h"

class QELTImportedModel;

// Priorities of an extension: a reader made for the format outranks one that
// reads it among many others.
constexpr int kQELTReaderPriorityGeneric = 0;
constexpr int kQELTReaderPriorityDedicated = 10;

struct QELTReaderExtension {
  std::string extension;  // lower case, without the dot: "stp"
  int priority = kQELTReaderPriorityGeneric;
};

// An option the reader understands, "--name VALUE" on a command line.
struct QELTReaderOption {
  std::string name;       // "up"
  std::string valueName;  // "y|z"
  std::string help;       // one line
};

// What the caller asks of one read.
struct QELTReadRequest {
  QELTProgress progress;                       // may be empty
  std::map<std::string, std::string> options;  // by QELTReaderOption::name; only the reader's own
};

struct QELTReaderDescription {
  std::string name;     // "STEP", "mesh"
  std::string library;  // the library under the reader, with its version: "Assimp 5.2.5"
  std::vector<QELTReaderExtension> extensions;
  std::vector<QELTReaderOption> options;
  // Fills `model` from the file at `path`. Never throws; a failure sets
  // `message` to one line. An option value the reader does not accept is a
  // failure (QELT_E_INVALID_ARGUMENT) that names the option.
  QELTResult (*read)(const char* path, const QELTReadRequest& request, QELTImportedModel& model,
                     std::string& message) = nullptr;
};

class QELTReaderRegistry {
 public:
  void Add(QELTReaderDescription reader) { m_readers.push_back(std::move(reader)); }

  const std::vector<QELTReaderDescription>& Readers() const { return m_readers; }

  // The reader of `extension` (lower case, without the dot); null when none takes it.
  const QELTReaderDescription* Find(const std::string& extension) const {
    const QELTReaderDescription* best = nullptr;
    int bestPriority = 0;
    for (const QELTReaderDescription& reader : m_readers) {
      for (const QELTReaderExtension& offered : reader.extensions) {
        if (offered.extension == extension && (best == nullptr || offered.priority > bestPriority)) {
          best = &reader;
          bestPriority = offered.priority;
        }
      }
    }
    return best;
  }

  // Every extension once, sorted, with the reader Find gives for it.
  std::vector<std::pair<std::string, const QELTReaderDescription*>> Extensions() const {
    std::map<std::string, std::pair<int, const QELTReaderDescription*>> winners;
    for (const QELTReaderDescription& reader : m_readers) {
      for (const QELTReaderExtension& offered : reader.extensions) {
        auto [where, added] = winners.emplace(offered.extension, std::make_pair(offered.priority, &reader));
        if (!added && offered.priority > where->second.first) {
          where->second = {offered.priority, &reader};
        }
      }
    }
    std::vector<std::pair<std::string, const QELTReaderDescription*>> list;
    list.reserve(winners.size());
    for (const auto& [extension, winner] : winners) {
      list.emplace_back(extension, winner.second);
    }
    return list;
  }

 private:
  std::vector<QELTReaderDescription> m_readers;
};

#endif  // QELT_READER_REGISTRY_H
