/*
 * Keeps three lists in step, so one index finds a section's widget, name and named flag; the flag
 * tells a null name from an empty one.
 */
#include "platform/utilities/CLayerData_zel7a.h"

void CLayerData_zel7a::appendUILayer(QWidget* section, bool isLayer, const char* name) {
    const int index = int(m_sections.size());
    m_sections.append(QPointer<QWidget>(section));
    m_names.append(name ? QByteArray(name) : QByteArray());
    m_named.append(name != nullptr);
    // Shifting a 32-bit value by 32 or more would be undefined.
    if (isLayer && index < 32)
        m_validMask |= 1u << index;
}

QWidget* CLayerData_zel7a::section(int index) const {
    return index >= 0 && index < m_sections.size() ? m_sections[index].data() : nullptr;
}

const char* CLayerData_zel7a::name(int index) const {
    if (index < 0 || index >= m_names.size() || !m_named[index])
        return nullptr;
    return m_names[index].constData();
}
