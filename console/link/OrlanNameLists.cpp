// Name-list export and import (channel, port and title names as CSV sections) through the memory
// API, over the memory model's name-list text. The model is read and written under the memory
// mutex, as the worker reads it at the same time.
#include "console/link/OrlanCMixerMemory.h"
#include "console/link/OrlanIMemAPI.h"
#include "console/model/NameLists.h"
#include "memapi/MemAPITask_zel7a.h"

#include <QMutexLocker>

long OrlanIMemAPI::MAPI_nameListSize(short section, unsigned* size) {
    unsigned bytes = 0;
    int result = -1;
    {
        QMutexLocker lock(m_mutex);
        result = nameListSectionSize(m_model, section, &bytes);
    }
    if (size)
        *size = bytes;
    return result == 0 ? kMAPI_OK : kMAPI_Failed;
}

long OrlanIMemAPI::MAPI_exportNameList(short section, char* buffer, unsigned* length) {
    if (!buffer || !length)
        return kMAPI_Failed;
    QMutexLocker lock(m_mutex);
    return exportNameListSection(m_model, section, buffer, length) == 0 ? kMAPI_OK : kMAPI_Failed;
}

long OrlanIMemAPI::MAPI_importNameList(short section, const char* text, int length) {
    int result = -1;
    if (text && length >= 0) {
        QMutexLocker lock(m_mutex);
        result = importNameListSection(m_model, section, text, length);
    }
    // Whatever was applied goes to the console and the windows at once.
    if (MemAPITask_zel7a* task = MAPI_task(nullptr))
        task->alert(true);
    return result == 0 ? kMAPI_OK : kMAPI_Failed;
}
