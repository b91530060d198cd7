// The test programs that log users in hash their keys at a small work factor:
// each login at the program's full factor costs a tenth of a second, and
// thousands of cases log in. IteracionesDelPrograma keeps the factor the
// program itself uses, for the cases that test it; ConIteracionesDelPrograma
// restores it for one case.
#pragma once

namespace qvn::test {

extern const int IteracionesDelPrograma;

class ConIteracionesDelPrograma
{
public:
    ConIteracionesDelPrograma();
    ~ConIteracionesDelPrograma();
    ConIteracionesDelPrograma(const ConIteracionesDelPrograma &) = delete;
    ConIteracionesDelPrograma &operator=(const ConIteracionesDelPrograma &) = delete;

private:
    int antes_;
};

} // namespace qvn::test
