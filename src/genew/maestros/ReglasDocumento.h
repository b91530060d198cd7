// What the rules of a document's entry (an order, a quotation, a delivery
// note) give the document window (FormDocumento.h), which asks them through
// these virtual members: the number a series code gives a new document,
// what a document without series forgets, the header's checks on leaving the
// key, the customer's defaults and the line checks. Beside them, the header
// and line tables the rules work on, the state the window keeps in them (the
// line fields changed since the last post, the snapshots taken when editing
// began, the lines' pick lists) and each field by its name. No widgets.
#pragma once

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <string>
#include <vector>

namespace qvn {

class TField;
class TQVNTable;

class TReglasDocumento
{
public:
    TReglasDocumento(TQVNTable *Cabecera, TQVNTable *Lineas);
    virtual ~TReglasDocumento();
    TReglasDocumento(const TReglasDocumento &) = delete;
    TReglasDocumento &operator=(const TReglasDocumento &) = delete;

    TQVNTable *const Cabecera;
    TQVNTable *const Lineas;

    QStringList CamposModificados;
    QVariant DatosAnteriores;  // the header before editing
    QVariant DatosAnteriores2; // the line before editing or deleting
    bool EsImportacionDatos = false;
    // The lines' columns with a pick list: field -> (title, values).
    QMap<QString, QPair<QString, QStringList>> ListasColumnas;

    // The number a series code proposes for a new document; false once told
    // why (by default there are no series: "¡ No existe la Serie !").
    virtual bool NumeroDeSerie(const QString &Codigo, int &Numero);
    // A new document numbered without series forgets what a series gave.
    virtual void SinSerie() {}
    // The header's checks once its key is left (false once told why).
    virtual bool ValidacionClave() { return true; }
    // The customer's defaults into the header being edited; false (told
    // unless Silencioso) when they cannot be given.
    virtual bool DefectosCliente(int CodigoCliente, bool Silencioso = false);
    // The line checks for the grid's selected field (empty: the post's, all of them).
    virtual bool ValidacionLinea(const QString &CampoSeleccionado);

protected:
    // The number a typed series code gives through Nuevo (the document's
    // numbering within a series), the series' payment method and VAT
    // modality kept; false with "¡ No existe la Serie !", or "¡La serie ha
    // agotado su numeración!" for a series that has used its last number.
    static bool NumeroSerieDocumento(const QString &Codigo, const std::function<int(int Serie)> &Nuevo, int &Numero,
                                     int &FormaPago, QString &ModalidadIVA);
    // The header's and the line's field of that name, found by the name's text once and kept while its table
    // holds it at the same place under that name.
    TField *C(const char *Nombre) const;
    TField *L(const char *Nombre) const;
    bool LineasEnEdicion() const;
    // The selected column's text is one of its pick list's, or is told not to be.
    bool ValorEnListaColumna(const QString &CampoSeleccionado) const;

private:
    // A field a name of C or L found (the name's text and its hash), its place in its table and its own name
    // then; a place without a field is free.
    struct TCampoHallado
    {
        std::string Texto;
        std::size_t Hash = 0;
        TField *Campo = nullptr;
        int Posicion = 0;
        QString Nombre;
    };
    // Open addressing by the name's hash, never more than half full: the rules name few fields, many times for
    // each line.
    struct TCamposHallados
    {
        std::vector<TCampoHallado> Lugares;
        qsizetype Usados = 0;
    };
    static TField *Campo(const TQVNTable &Tabla, TCamposHallados &Hallados, const char *Nombre);

    mutable TCamposHallados camposCabecera_, camposLinea_;
};

} // namespace qvn
