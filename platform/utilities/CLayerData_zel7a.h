// The sections of one channel strip from top to bottom, each with its name,
// and which of them are layers the layer menu lists (the valid mask: bit i
// set for section i).
#pragma once

#include "platform/utilities/utilities_export.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>

class ZEL7A_UTILITIES_EXPORT CLayerData_zel7a {
public:
    // Appends section with its name (null allowed); a layer sets the
    // section's bit (sections beyond 32 are never layers).
    void appendUILayer(QWidget* section, bool isLayer, const char* name);

    int sectionCount() const { return int(m_sections.size()); }
    // Null when the section widget is gone or index is out of range.
    QWidget* section(int index) const;
    // Null when the section was given none or index is out of range.
    const char* name(int index) const;
    unsigned validMask() const { return m_validMask; }

private:
    QList<QPointer<QWidget>> m_sections;
    QList<QByteArray> m_names;
    QList<bool> m_named;
    unsigned m_validMask = 0;
};
