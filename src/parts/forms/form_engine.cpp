// The fill-in form engine shared by the configuration and view forms: the field table,
// the full-block cursor, the key dispatch, the type filters and the accept check on F10.
#include "base/base.h"
#include "parts/forms/forms.h"

namespace {

enum class FormAction {
  Ignore,
  PreviousField,
  CursorLeft,
  CursorRight,
  NextField,
  Delete,
  Accept,
  Type
};

struct ExtendedAction {
  int scanCode;
  FormAction action;
};
constexpr ExtendedAction ExtendedActions[] = {
    {scan::Up, FormAction::PreviousField},  {scan::Left, FormAction::CursorLeft},
    {scan::Right, FormAction::CursorRight}, {scan::Down, FormAction::NextField},
    {scan::Delete, FormAction::Delete},     {scan::F10, FormAction::Accept},
};

FormAction ActionOfKey(std::string_view key) {
  if (IsExtendedKey(key)) {
    for (const ExtendedAction& entry : ExtendedActions) {
      if (entry.scanCode == ScanCode(key)) return entry.action;
    }
    return FormAction::Ignore;
  }
  const int code = FirstCode(key);
  switch (code) {
    case 13:  // Enter
    case 9:   // Tab
      return FormAction::NextField;
    case 8:  // Backspace moves, it erases nothing
      return FormAction::CursorLeft;
    case 0:
    case 7:
    case 10:
    case 11:
    case 12:
    case 28:
    case 29:
    case 30:
    case 31:
      return FormAction::Ignore;
    default:
      return code < 0 ? FormAction::Ignore : FormAction::Type;
  }
}

class FormRun {
 public:
  FormRun(std::vector<FormField>& fields, AcceptCheck accept) : fields_(fields), accept_(accept) {}

  void Run() {
    LayFormFields(fields_);
    SetCursor(fields_[0].row, fields_[0].column, true, 0, 7);
    current_ = 1;
    offset_ = 0;
    for (;;) {
      PlaceCursor();
      const std::string key = WaitKey();
      if (Dispatch(key)) return;
    }
  }

 private:
  FormField& Field() { return fields_[static_cast<std::size_t>(current_ - 1)]; }
  int Width() { return static_cast<int>(Field().text.size()); }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  void PlaceCursor() { SetCursor(Field().row, Field().column + offset_); }

  // Prints one character into a cell and keeps every buffer that covers the cell equal to it.
  void PutCell(int row, int column, char c) {
    SetCursor(row, column);
    PrintText(std::string_view(&c, 1));
    const char shown = static_cast<char>(ReadScreenChar(row, column));
    for (FormField& field : fields_) {
      const int i = column - field.column;
      if (field.row == row && i >= 0 && i < static_cast<int>(field.text.size())) {
        field.text[static_cast<std::size_t>(i)] = shown;
      }
    }
  }

  // True when the accept check passed.
  bool Dispatch(std::string_view key) {
    switch (ActionOfKey(key)) {
      case FormAction::Ignore:
        break;
      case FormAction::PreviousField:
        PreviousField();
        break;
      case FormAction::CursorLeft:
        CursorLeft();
        break;
      case FormAction::CursorRight:
        CursorRight();
        break;
      case FormAction::NextField:
        NextField();
        break;
      case FormAction::Delete:
        Delete();
        break;
      case FormAction::Accept:
        return Accept();
      case FormAction::Type:
        TypeCharacter(static_cast<char>(key[0]));
        break;
    }
    return false;
  }

  void NextField() {
    ++current_;
    ClearMessageArea();
    if (current_ > FieldCount()) current_ = 1;
    offset_ = 0;
  }

  void PreviousField() {
    --current_;
    ClearMessageArea();
    if (current_ < 1) current_ = FieldCount();
    offset_ = 0;
  }

  void CursorLeft() {
    --offset_;
    if (offset_ < 0) PreviousField();
  }

  void CursorRight() {
    if (offset_ == Width()) {
      SoundBell();
      return;
    }
    ++offset_;
  }

  // The character under the cursor goes; the ones behind it move one cell left and the
  // fill character takes the last place. The cursor stays.
  void Delete() {
    if (offset_ >= Width()) {
      CursorLeft();
      return;
    }
    FormField& field = Field();
    const int width = Width();
    for (int j = offset_ + 1; j < width; ++j) {
      PutCell(field.row, field.column + j - 1, field.text[static_cast<std::size_t>(j)]);
    }
    PutCell(field.row, field.column + width - 1, field.fill);
  }

  // Returns whether the character passes the field's type; a yes/no answer is upper-cased.
  bool Filter(char& c) {
    const int code = static_cast<unsigned char>(c);
    switch (Field().type) {
      case 'N':
        if (code > 57 || (code < 48 && code != 32)) {
          ShowMessage(ValidationMessage(1));
          return false;
        }
        return true;
      case 'W':
        if (code > 57 || (code < 48 && code != 32 && code != 45 && code != 43)) {
          ShowMessage(ValidationMessage(1));
          return false;
        }
        return true;
      case '?':
        ClearMessageArea();
        if (c != 'Y' && c != 'y' && c != 'N' && c != 'n') {
          ShowMessage(ValidationMessage(2));
          return false;
        }
        if (code > 109) c = static_cast<char>(code - 32);
        return true;
      default:
        return true;
    }
  }

  void TypeCharacter(char c) {
    ClearMessageArea();
    rejected_ = !Filter(c);
    PlaceCursor();
    if (rejected_ || offset_ == Width()) {
      SoundBell();
      return;
    }
    PutCell(Field().row, Field().column + offset_, c);
    CursorRight();
  }

  bool Accept() {
    const AcceptResult result = accept_(fields_);
    if (result.passed) return true;
    SoundBell();
    current_ = std::clamp(result.field, 1, FieldCount());
    offset_ = 0;
    if (!result.message.empty()) ShowMessage(result.message);
    return false;
  }

  static void ShowMessage(std::string_view message) {
    SetCursor(MessageRow, 1);
    PrintText(message);
  }

  std::vector<FormField>& fields_;
  AcceptCheck accept_;
  int current_ = 1;
  int offset_ = 0;
  bool rejected_ = false;
};

}  // namespace

void LayFormFields(std::vector<FormField>& fields) {
  // A field may end at column 79 at most, so that the cursor behind it is still on the row.
  for (FormField& field : fields) {
    const int room = std::max(0, LastFieldColumn - field.column + 1);
    if (static_cast<int>(field.text.size()) > room) {
      field.text.resize(static_cast<std::size_t>(room));
    }
  }
  for (const FormField& field : fields) {
    SetCursor(field.row, field.column);
    PrintText(field.text, true);
  }
  // Fields printed later may cover cells of earlier ones: every buffer takes what its
  // cells finally show.
  for (FormField& field : fields) {
    field.text = CellText(field.row, field.column, static_cast<int>(field.text.size()));
  }
}

std::string CellText(int row, int column, int width) {
  std::string text;
  for (int i = 0; i < width; ++i) text += static_cast<char>(ReadScreenChar(row, column + i));
  return text;
}

void ClearMessageArea() {
  SetCursor(MessageRow, 1);
  PrintText(std::string(MessageWidth, ' '));
}

std::vector<FormField> FormLineFields(std::span<const FormLine> lines) {
  std::vector<FormField> fields;
  for (const FormLine& line : lines) {
    fields.push_back({line.row, line.fieldColumn, line.start, ' ', line.type});
  }
  return fields;
}

void DrawFormLines(std::span<const FormLine> lines) {
  for (const FormLine& line : lines) {
    PrintAt(line.row, line.promptColumn, line.prompt);
    PrintAt(line.row, line.bracketColumn, "]");
  }
}

void RunForm(std::vector<FormField>& fields, AcceptCheck accept) {
  if (fields.empty()) return;
  State.FieldCount = static_cast<int>(fields.size());
  FormRun(fields, accept).Run();
}
