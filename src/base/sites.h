// Every guarded operation of the program, with the number the fatal-error screen shows
// after "at line". Numbers are stable: never renumber one, only add. Blocks of a hundred
// tell where to look: 1xx start-up, the main menu and the recovery (top/ and base/), 2xx
// data, 3xx forms, 4xx render and the plot's clean copy, 5xx output (9xx are the console's
// own, platform/errors.h).
#pragma once

enum class Site : int {
  // ---- start-up, main menu, recovery ----
  LoadTextTable = 101,
  MenuCloseChannel1 = 102,
  MenuCloseChannel2 = 103,
  RecoveryCloseChannel1 = 104,
  PlotFailCloseChannel1 = 105,

  // ---- data ----
  ListReports = 201,
  ListDatabases = 202,
  FieldChooserOpen = 211,
  FieldChooserRead = 212,
  FieldChooserClose = 213,
  ReportOpen = 221,
  ReportReadTitle = 222,
  ReportReadHeader = 223,
  ReportReadDashRow = 224,
  ReportReadData = 225,
  ReportReadHeading = 226,
  ReportReadSubtotal = 227,
  ReportClose = 228,
  HeaderOpen = 231,
  HeaderReadName = 232,
  HeaderReadLength = 233,
  HeaderClose = 234,
  DetectOpenIndex = 241,
  DetectOpenData = 242,
  DetectReadIndex = 243,
  DetectReadData = 244,
  DetectClose = 245,
  DetectCloseData = 246,
  DatabaseOpenIndex = 251,
  DatabaseOpenData = 252,
  DatabaseReadIndex = 253,
  DatabaseReadData = 254,
  DatabaseClose = 255,
  DatabaseFileCheck = 256,
  DatabaseCloseData = 257,

  // ---- forms ----
  ConfigOpenFile = 301,
  ConfigReadFile = 302,
  ConfigOpenDefault = 303,
  ConfigReadDefault = 304,
  ConfigClose = 305,
  SaveDefaultOpen = 311,
  SaveDefaultWrite = 312,
  SaveDefaultClose = 313,
  SaveDefaultReplace = 314,
  SaveFileOpen = 315,
  SaveFileWrite = 316,
  SaveFileClose = 317,
  SaveFileReplace = 318,
  ViewOpen = 321,
  ViewRead = 322,
  ViewClose = 323,
  ViewSaveOpen = 331,
  ViewSaveWrite = 332,
  ViewSaveClose = 333,
  ViewSaveReplace = 334,

  // ---- render ----
  ScaleX = 401,
  ScaleY = 402,
  ClipDivide = 403,
  CopySaveImage = 411,
  CopyLoadImage = 412,

  // ---- output ----
  SaveScratchImage = 501,
  SaveRename = 502,
  SaveReplaceOld = 503,
  SaveReadBack = 504,
  SaveRewriteScratch = 505,
  LoadListing = 511,
  LoadReadImage = 512,
  PrinterOpen = 521,
  PrinterStartStrings = 522,
  PrinterLeadingFeed = 523,
  PrinterStripStart = 524,
  PrinterStripEnd = 525,
  PrinterStopLine = 526,
  PrinterTrailingFeed = 527,
  PrinterNormalSpacing = 528,
  PrinterStripFault = 529,
};
