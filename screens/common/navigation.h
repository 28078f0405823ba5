// What a screen may ask of the shell: set a navigation field, call a navigation operation.
#pragma once

namespace courseware {

enum class Field { lessionNum, neirongIndex, ketangID, tiandiID };

class Navigation {
public:
    virtual ~Navigation() = default;
    virtual void setField(Field f, int value) = 0;
    virtual int field(Field f) const = 0;
    virtual void menuLoader() = 0;
    virtual void caidanLoader() = 0;
    virtual void neirongLoader() = 0;
    virtual void ketangLoader() = 0;
    virtual void tiandiLoader() = 0;
};

}  // namespace courseware
