// The editor's window icon: its own mark (drawn at build time with the other images, in the
// host's image collection), the one icon of the main window and of every frame in the
// workspace. Without it every frame would take Qt's stock icon, which loads the image-format
// plug-ins at the first opening, and each new frame would cache its own title-bar copy of it.
#pragma once

#include <QIcon>

namespace NSEditorIcon {

// The mark at every size drawn, made once; needs the application.
const QIcon& editorIcon();
// Gives the application the editor's icon, which every window without one of its own shows.
void install();

} // namespace NSEditorIcon
