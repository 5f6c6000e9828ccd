// A file of a drive written under a scratch name of its own, then renamed into place: the
// old file or the new one stands under the name at every moment, and no write follows a
// link.
#include "platform/file_layer.h"

namespace dos_files {

HostError Scratch::Create(Drive& drive) {
  Discard();
  drive.names.Changing();
  const HostError e = Backing().CreateScratch(drive.folder, name_, writer_);
  if (e == HostError::None) drive_ = &drive;
  return e;
}

HostError Scratch::WriteAndFinish(std::string_view bytes) {
  const HostError e = writer_->Write(bytes);
  const HostError finish = writer_->Finish();
  writer_.reset();
  return e != HostError::None ? e : finish;
}

HostError Scratch::RenameTo(const std::string& hostName) {
  drive_->names.Changing();
  const HostError e = Backing().Rename(drive_->folder, name_, hostName);
  if (e != HostError::None) return e;
  drive_->names.Gone(name_);
  drive_->names.Made(hostName);
  drive_ = nullptr;
  return e;
}

void Scratch::Discard() {
  writer_.reset();
  if (drive_ == nullptr) return;
  drive_->names.Changing();
  (void)Backing().Remove(drive_->folder, name_);
  drive_ = nullptr;
}

}  // namespace dos_files
