// The database reader: the field table from the header file, the layout of the index, the
// field chooser, and the walk through the index that reads the chosen field of each record
// it points to, in index order.
#include "base/base.h"
#include "parts/data/data.h"
#include "parts/data/readers.h"

namespace {
// The header is read on the file channel, and then the index; the data file is read on the
// data channel beside the index.
constexpr int HeaderChannel = FileChannel;
constexpr int IndexChannel = FileChannel;
constexpr int MaxDatabaseFields = 42;
constexpr long MaxRecordLength = 32767;
constexpr std::string_view FieldPrompt = "Which field do you want plotted:";

// The key of an index entry: two bytes per field.
int KeyLength(const std::vector<DatabaseField>& fields) {
  return 2 * static_cast<int>(fields.size());
}

// The field's length item as a whole number, 0 when it is not one from 1 to 32767.
int LengthItem(float item) {
  if (!(item >= 0.5f) || !(item < 32767.5f)) return 0;
  return static_cast<int>(RoundHalfAway(item));
}

// Both comparisons of one width: the first two entries and the records they point to.
bool LayoutFits(int width, std::string_view indexName, std::string_view dataName,
                const std::vector<DatabaseField>& fields) {
  const int keyLength = KeyLength(fields);
  OpenRecords(IndexChannel, indexName, keyLength + width, Site::DetectOpenIndex);
  OpenRecords(DataChannel, dataName, static_cast<int>(RecordLengthOf(fields)),
              Site::DetectOpenData);
  bool fits = true;
  for (int entryNumber = 1; entryNumber <= 2 && fits; ++entryNumber) {
    const std::string entry = ReadRecord(IndexChannel, Site::DetectReadIndex);
    const int record = IndexRecordNumber(entry, keyLength, width);
    fits = record != 0 &&
           KeyMatchesRecord(entry, ReadRecord(DataChannel, record, Site::DetectReadData));
  }
  Close(IndexChannel, Site::DetectClose);
  Close(DataChannel, Site::DetectCloseData);
  return fits;
}

}  // namespace

void OpenDatabaseFiles(const DatabaseFiles& files) {
  OpenRecords(IndexChannel, files.index, KeyLength(files.fields) + files.width,
              Site::DatabaseOpenIndex);
  OpenRecords(DataChannel, files.data, static_cast<int>(RecordLengthOf(files.fields)),
              Site::DatabaseOpenData);
}

void CloseDatabaseFiles() {
  Close(IndexChannel, Site::DatabaseClose);
  Close(DataChannel, Site::DatabaseCloseData);
}

long RecordLengthOf(const std::vector<DatabaseField>& fields) {
  long length = 1;
  for (const DatabaseField& field : fields) length += field.length;
  return length;
}

std::vector<DatabaseField> ReadFieldTable(std::string_view headerName) {
  OpenInput(HeaderChannel, headerName, Site::HeaderOpen);
  std::vector<DatabaseField> fields;
  long start = 1;
  while (static_cast<int>(fields.size()) < MaxDatabaseFields && !AtEnd(HeaderChannel)) {
    DatabaseField field;
    field.name = ReadItem(HeaderChannel, Site::HeaderReadName);
    field.length = LengthItem(ReadNumberItem(HeaderChannel, Site::HeaderReadLength));
    field.start = static_cast<int>(std::min(start, MaxRecordLength + 1));
    if (field.length < 1) NotARecordaFile(Site::HeaderClose);
    start += field.length;
    fields.push_back(std::move(field));
  }
  if (fields.empty() || RecordLengthOf(fields) > MaxRecordLength) {
    NotARecordaFile(Site::HeaderClose);
  }
  Close(HeaderChannel, Site::HeaderClose);
  return fields;
}

int DetectIndexLayout(std::string_view indexName, std::string_view dataName,
                      const std::vector<DatabaseField>& fields) {
  for (const int width : {2, 4}) {
    if (LayoutFits(width, indexName, dataName, fields)) return width;
  }
  return 0;
}

int ChooseDatabaseField(const std::vector<DatabaseField>& fields) {
  for (;;) {
    ClearScreen();
    ShowKeyBar();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      PrintListEntry(static_cast<int>(i), fields[i].name);
    }
    SetCursor(1, 1, true);
    PrintText(FieldPrompt);
    const std::string typed =
        UpperCase(EntryAfterPrompt(static_cast<int>(FieldPrompt.size()), true));
    int count = 0;
    const int chosen = ChooseFieldByText(fields, typed, count);
    if (chosen >= 0) return chosen;
    ClearScreen();
    SoundBell();
    PrintAt(1, 1,
            count == 0 ? "not an option.... re-enter. Press any key to continue."
                       : "entry not unique.... re-enter. Press any key to continue.");
    WaitAnyKey();
    SetCursor(1, 1, false);
    BlankRow(1);
  }
}

DatabaseFiles OpenDatabase() {
  const std::string headerName = DataDriveFileName(State.DataFileBase, ".HDR");
  DatabaseFiles files;
  files.index = DataDriveFileName(State.DataFileBase, ".inx");
  files.data = DataDriveFileName(State.DataFileBase, ".dta");
  files.fields = ReadFieldTable(headerName);
  // A missing index or data file is a database that cannot be read as one: the same answer
  // as an index whose layout is not recognised.
  if (!FileExists(files.index, Site::DatabaseFileCheck) ||
      !FileExists(files.data, Site::DatabaseFileCheck)) {
    IndexFileCorrupted();
  }
  files.width = DetectIndexLayout(files.index, files.data, files.fields);
  if (files.width == 0) IndexFileCorrupted();
  return files;
}

void WalkDatabaseRecords(const DatabaseFiles& files, bool endsAtFileEnd,
                         const std::function<bool(std::string_view record)>& take) {
  const int keyLength = KeyLength(files.fields);
  for (;;) {
    if (endsAtFileEnd && AtEnd(IndexChannel)) return;
    const std::string entry = ReadRecord(IndexChannel, Site::DatabaseReadIndex);
    if (!entry.empty() && entry[0] == '/') continue;
    if (!entry.empty() && entry[0] == '\\') return;
    // An entry that points to no record (past the end of the index, or a record number
    // below 1) means a corrupted index.
    const int record = IndexRecordNumber(entry, keyLength, files.width);
    if (record == 0) {
      CloseDatabaseFiles();
      IndexFileCorrupted();
    }
    if (!take(ReadRecord(DataChannel, record, Site::DatabaseReadData))) return;
  }
}

void ReadDatabaseValues(const DatabaseFiles& files, const DatabaseField& field) {
  OpenDatabaseFiles(files);
  ClearScreen();
  PrintAtHidden(1, 1, "Report: " + State.DataFileBase, true);
  PrintAtHidden(2, 1, "Field: " + field.name, true);
  ShowKeyBar();
  const int capacity = PointCapacity();
  if (State.PointCount < capacity) {
    WalkDatabaseRecords(files, false, [&](std::string_view record) {
      AddPointValue(TextToNumber(RecordFieldText(record, field)));
      ShowProgress();
      return State.PointCount < capacity;
    });
  }
  CloseDatabaseFiles();
}

void ReadDatabaseSeries() {
  const DatabaseFiles files = OpenDatabase();
  const DatabaseField& field =
      files.fields[static_cast<std::size_t>(ChooseDatabaseField(files.fields))];
  ReadDatabaseValues(files, field);
}
