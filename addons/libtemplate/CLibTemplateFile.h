// The library file a file pane shows. Its rows mark it modified whenever they write an entry.
// The file document itself comes with the library list windows; the rows need only this.
#pragma once

class CLibTemplateFile {
public:
    virtual ~CLibTemplateFile() = default;
    virtual void markModified() = 0;
};
