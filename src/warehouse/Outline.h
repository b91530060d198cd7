// A plain tree of texts that the warehouse's structure services fill and the
// caller shows (in its tree view, a list, a report): nodes in display order,
// each with its text and level (1 for a root); a child goes after the last
// node of its parent's branch, so the positions of later nodes move.
#pragma once

#include <QList>
#include <QString>

namespace qvn {

class TOutline
{
public:
    struct TNodo
    {
        QString Texto;
        int Nivel = 1;
    };

    void Clear() { nodos_.clear(); }
    int Count() const { return static_cast<int>(nodos_.size()); }
    const TNodo &Nodo(int Indice) const { return nodos_.at(Indice); }
    // The position of the new root.
    int Add(const QString &Texto);
    // The position of the new last child of the node at Padre.
    int AddChild(int Padre, const QString &Texto);
    bool TieneHijos(int Indice) const;
    // The positions of the node's children, in order.
    QList<int> Hijos(int Indice) const;
    // The position of the node's parent; -1 for a root.
    int Padre(int Indice) const;
    void SetTexto(int Indice, const QString &Texto) { nodos_[Indice].Texto = Texto; }
    // Removes the node's whole branch below it.
    void BorrarHijos(int Indice);
    // The position of the first root with that text; -1 when none.
    int BuscarRaiz(const QString &Texto) const;

private:
    QList<TNodo> nodos_;
};

} // namespace qvn
