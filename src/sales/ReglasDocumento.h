// What the rules of a sales document's entry (an order, a delivery note)
// share: the header and line tables they work on, the state the document's
// form keeps in them (the line fields changed since the last post, the
// snapshots taken when editing began, the series' payment method and VAT
// modality) and the check of a column's pick list.
#pragma once

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace qvn {

class TField;
class TQVNTable;

class TReglasDocumento
{
public:
    TReglasDocumento(TQVNTable *Cabecera, TQVNTable *Lineas);

    TQVNTable *const Cabecera;
    TQVNTable *const Lineas;

    QStringList CamposModificados;
    int FormaPagoSerie = 0;
    QString ModalidadIVASerie;
    QVariant DatosAnteriores;  // the header before editing
    QVariant DatosAnteriores2; // the line before editing or deleting
    bool EsImportacionDatos = false;
    // The lines' columns with a pick list: field -> (title, values).
    QMap<QString, QPair<QString, QStringList>> ListasColumnas;

protected:
    // The header's and the line's field of that name. Nombre is a literal: the field found is kept by the
    // literal's address, so a name made at run time would find the field another name left there.
    TField *C(const char *Nombre) const;
    TField *L(const char *Nombre) const;
    bool LineasEnEdicion() const;
    // The selected column's text is one of its pick list's, or is told not to be.
    bool ValorEnListaColumna(const QString &CampoSeleccionado) const;

private:
    // A field a name of C or L found (the literal's address), its place in its table and its own name then.
    struct TCampoHallado
    {
        const char *Literal = nullptr;
        TField *Campo = nullptr;
        int Posicion = 0;
        QString Nombre;
    };
    // Open addressing by the literal's address, never more than half full: the rules name few fields, many
    // times for each line, and a general hash costs more than the rest of the look-up.
    struct TCamposHallados
    {
        std::vector<TCampoHallado> Lugares;
        qsizetype Usados = 0;
    };
    static TField *Campo(const TQVNTable &Tabla, TCamposHallados &Hallados, const char *Nombre);

    mutable TCamposHallados camposCabecera_, camposLinea_;
};

} // namespace qvn
