#pragma once
// The stamp options of tavro-annot: "--image-to-pdf IMAGE OUT" makes a
// one-page PDF of an image file; "--stamp-add FILE PAGE NAME" adds page
// PAGE of FILE (a PDF, or an image with PAGE 1) to the user's stamps;
// "--stamp-list" lists them.

namespace tavro {

// The exit code of the stamp command in argv, or -1 when argv names none.
int RunStampCommand(int argc, char **argv);

}  // namespace tavro
