/*
 * Keeps a tree as a flat list in display order, where a node's branch is the run of deeper nodes
 * right after it. Scanning forward to the first node that is not deeper therefore ends a branch,
 * and scanning back to the first shallower one finds the parent.
 */
#include "Outline.h"

namespace qvn {

int TOutline::Add(const QString &Texto)
{
    nodos_.append({Texto, 1});
    return Count() - 1;
}

int TOutline::AddChild(int Padre, const QString &Texto)
{
    const int nivel = nodos_.at(Padre).Nivel;
    // With levels 1, 2, 3, 1, a child added to node 0 goes in at position 3, after the grandchild.
    int fin = Padre + 1;
    while (fin < Count() && nodos_.at(fin).Nivel > nivel)
        ++fin;
    nodos_.insert(fin, {Texto, nivel + 1});
    return fin;
}

bool TOutline::TieneHijos(int Indice) const
{
    return Indice + 1 < Count() && nodos_.at(Indice + 1).Nivel > nodos_.at(Indice).Nivel;
}

QList<int> TOutline::Hijos(int Indice) const
{
    QList<int> hijos;
    const int nivel = nodos_.at(Indice).Nivel;
    for (int i = Indice + 1; i < Count() && nodos_.at(i).Nivel > nivel; ++i)
        if (nodos_.at(i).Nivel == nivel + 1)
            hijos << i;
    return hijos;
}

int TOutline::Padre(int Indice) const
{
    const int nivel = nodos_.at(Indice).Nivel;
    for (int i = Indice - 1; i >= 0; --i)
        if (nodos_.at(i).Nivel < nivel)
            return i;
    return -1;
}

void TOutline::BorrarHijos(int Indice)
{
    const int nivel = nodos_.at(Indice).Nivel;
    int fin = Indice + 1;
    while (fin < Count() && nodos_.at(fin).Nivel > nivel)
        ++fin;
    nodos_.remove(Indice + 1, fin - Indice - 1);
}

int TOutline::BuscarRaiz(const QString &Texto) const
{
    for (int i = 0; i < Count(); ++i)
        if (nodos_.at(i).Nivel == 1 && nodos_.at(i).Texto == Texto)
            return i;
    return -1;
}

} // namespace qvn
