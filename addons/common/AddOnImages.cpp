/*
 * Ties an add-on's picture collection to the lifetime of one object: construction registers it and
 * destruction removes it, while m_registered turns a repeated call of either step into a no-op.
 */
#include "addons/common/AddOnImages.h"

#include "platform/utilities/NS_Utilities.h"

CAddOnImages::CAddOnImages(const char* addOnName, void (*initResources)(), Index index)
    : m_addOnName(addOnName), m_index(index) {
    // Must come before the registration, so that Qt knows the resource folder that is handed over
    // there.
    if (initResources)
        initResources();
    ensureRegistered();
}

CAddOnImages::~CAddOnImages() {
    unregister();
}

void CAddOnImages::ensureRegistered() {
    if (m_registered)
        return;
    NS_Utilities::registerImageCollection(collectionName(), resourceFolder(), m_index ? &m_index() : nullptr);
    m_registered = true;
}

void CAddOnImages::unregister() {
    if (!m_registered)
        return;
    NS_Utilities::unregisterImageCollection(collectionName());
    m_registered = false;
}

QString CAddOnImages::collectionName() const {
    return QStringLiteral("MimeSourceFactory_zel7a_") + QLatin1String(m_addOnName);
}

QString CAddOnImages::resourceFolder() const {
    return QStringLiteral(":/") + collectionName();
}
