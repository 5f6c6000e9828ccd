// ProgramState: the one program-wide record, one instance, program lifetime. Every
// subsystem reads and writes its fields directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/console.h"

enum class DataFileKind { None, Report, Database, SavedPlot };
// ".LST", ".DTA", ".PLT" (empty for None).
const char* DataFileExtension(DataFileKind kind);

struct PlotConfig {
  int PlotTop = 0;
  int PlotBottom = 0;
  int PlotLeft = 0;
  int PlotRight = 0;
  int GridOn = 0;
  int AxesOn = 0;
  int FrameOn = 0;
  int AxisDivisions = 0;
};

struct ViewRange {
  float ViewXMin = 0;
  float ViewXMax = 0;
  float ViewYMin = 0;
  float ViewYMax = 0;
};

inline constexpr int MaxPointSlots = 1001;  // slot 0 stays empty
inline constexpr int TextTableSize = 1920;
inline constexpr int ValidationMessageCount = 11;

struct ProgramState {
  char DataDrive = 0;  // "A".."H"
  char PrinterType = 0;  // 'I', 'E' or 'N'
  int LiveKeyMask = 0;  // bit n-1: Fn live
  int KeyRowShown = 0;  // +1 / -1
  int LabelModeActive = 0;
  int DataLineState = 0;  // 0 before the first plot, then +1 / -1
  int PlotDrawn = 0;
  int PlotLoaded = 0;
  std::string ChooserPrompt;
  int MaxPoints = 0;
  int MaxReportFields = 0;
  int FieldCount = 0;
  std::string KindPrompt;
  std::array<std::string, ValidationMessageCount> ValidationMessages;
  std::string PrinterGraphicsPrefix;
  std::string PrinterLineSpacing;
  std::string PrinterLineEnd;
  std::string PrinterMargin;
  std::array<std::uint8_t, TextTableSize> TextTable{};
  ScreenImage CleanPlotImage{};

  // The data series: slots 1..PointCount.
  std::array<float, MaxPointSlots> PointValues{};
  int PointCount = 0;
  float SeriesMin = 0;
  float SeriesMax = 0;

  // The chosen data file and field.
  std::string DataFileBase;  // 8 characters, blank-filled
  ::DataFileKind DataFileKind = ::DataFileKind::None;
  std::string DataFileName;  // "B:SALES.LST"
  std::string FieldName;

  ::PlotConfig PlotConfig;
  ::ViewRange ViewRange;
};

extern ProgramState State;

// Every field to the value it holds before start-up sets anything (all 0 or empty).
void ResetProgramState();
// The fixed values, texts and printer strings, which start-up sets first of all.
void SetStartValues();

// ValidationMessages by number, 1..11.
const std::string& ValidationMessage(int number);
