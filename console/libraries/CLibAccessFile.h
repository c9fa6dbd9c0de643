// The accessor of an entry of a library file: it holds the entry image itself (the record and,
// for scenes, the four plug-in card records). Title, protection and scene fields edit the record
// in the image; store and recall exchange it with the selected channel's current settings in the
// live memory. The entry number its operations get is not consulted (the object is the entry),
// except by entrySize, which takes it as a variant.
//
// What comes into the image is checked first: known block codes only, a record the library
// accepts (converted to the current version), card records of exactly 1,272 bytes; a refused
// image or record leaves the image as it was.
#pragma once

#include "console/libraries/ILibAccessor.h"

class CLibAccessFile : public ILibAccessor {
public:
    CLibAccessFile(IMemAPI* api, int kind, CLibraryBase* library, CPlugin* pluginStore);

    ZEL7A_LIB_ACCESSOR_OVERRIDES
    int isFileAccessor() override { return 1; }

    const TEntryImage& image() const { return m_image; }
    bool holdsState() const override {
        return ILibAccessor::holdsState() || !m_image.isEmpty() || !m_channelCopy.isEmpty();
    }

private:
    quint8 recordCode() const;
    bool hasRecord() const;
    const quint8* record() const;
    // The library's check of a record from outside, into a record of the library's size.
    int checkedRecord(const quint8* data, int length, QByteArray* out);
    long readChannel(QByteArray* into);
    long writeChannel(const QByteArray& from, int flag);

    TEntryImage m_image;
    TEntryImage m_channelCopy;
};
