// Lets GoogleTest print QString values as text in failure messages.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString &Texto, std::ostream *Salida)
{
    *Salida << '"' << Texto.toStdString() << '"';
}

// And stream them into a failure's message (EXPECT_...() << texto).
inline std::ostream &operator<<(std::ostream &Salida, const QString &Texto)
{
    return Salida << Texto.toStdString();
}
