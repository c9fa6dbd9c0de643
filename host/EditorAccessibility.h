// Accessible interfaces only where someone listens.
//
// Qt 6.4 tells accessibility of every widget it shows, every slider value and label text set,
// and to do so makes (and keeps until the widget goes) the widget's accessible interface before
// it asks whether any assistive technology listens: for each class of the widget from the most
// derived up it asks every interface factory, and a slider's or button's interface looks up its
// signals by name. A reopening of both input windows made about 2,200 interfaces that nobody ever
// asked for. While nobody listens, the editor's factory answers first with a stand-in that costs
// only its allocation and that Qt treats as no interface; once a listener comes (the platform's
// accessibility turns active) the stand-ins are dropped and every widget gets its real interface
// when it is next asked for.
#pragma once

namespace NSEditorAccessibility {

// Installs the editor's interface factory; once. Needs the application.
void install();

} // namespace NSEditorAccessibility
