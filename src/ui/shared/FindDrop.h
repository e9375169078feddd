// What browsing (ui/browse) needs of Find (ui/find): to end it when another
// folder is listed.
#pragma once

class IFindDrop {
public:
    // Ends Find without restoring the listing (the caller lists a folder).
    virtual void DropFind() = 0;

protected:
    ~IFindDrop() = default;
};
