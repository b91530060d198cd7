// The global irregularity searches without a window: attachment rows
// (DOCUTRON, BLOBTAB) whose owner record no longer exists, and document series
// whose number blocks overlap. The owner is looked up by its key: each part of
// ClaveTabla ("|" or ";" separated) is read as its key column's type, so dates
// and decimals of existing records match; a key that does not read is listed
// apart and never deleted, and only tables that exist are looked into.
#pragma once

#include <genew/irregularidades/Irregularidades.h>

namespace qvn {

// One attachment record: the owner table and the key text as stored.
struct TRegistroAdjunto
{
    QString Tabla;
    QString Clave;
    bool operator==(const TRegistroAdjunto &) const = default;
};

struct TResultadoHuerfanos
{
    QString Error;                     // a search that failed: nothing is deleted
    bool HayPropietarios = false;      // the attachment table names some owner table
    QList<TRegistroAdjunto> Huerfanos; // no owner record
    QList<TRegistroAdjunto> Ilegibles; // a key that does not read as the owner's key
};

// The texts and statements of one attachment table.
struct TAdjuntos
{
    QString Tabla;                 // "DOCUTRON" or "BLOBTAB"
    QString SentenciaPropietarios; // the distinct owner tables; "?" takes the start date when it has one
    TTextosComprobacion Textos;
    QString TextoSinPropietarios;
    QString TextoCorreccion; // status text before each deletion
    QString TextoEstado;     // status text of the search
};
const TAdjuntos &AdjuntosDocumentacion();
const TAdjuntos &AdjuntosObjetosBinarios();

// The values of a key text for the key columns' types (declared type names of
// the engine); false when a part does not read or the count differs.
bool LeerClave(const QString &Clave, const QStringList &Tipos, QVariantList &Valores);

class TIrregularidadesGlobales : public TSentenciasIrregularidades
{
public:
    using TSentenciasIrregularidades::TSentenciasIrregularidades;

    // Shown at every step (the form's status bar); empty clears it.
    std::function<void(const QString &)> MostrarEstado;
    // The other series whose block overlaps the series' one, "," separated
    // (the data module's GetSerieSolapada by default).
    std::function<QString(const QString &CodigoSerie)> SerieSolapada;

    TResultadoHuerfanos BuscarHuerfanos(const TAdjuntos &Adjuntos, const QVariant &Desde);
    // Deletes every attachment row of each orphan after the user confirms the
    // list (default "NO"); the failure reasons, each followed by "<br>".
    QString EliminarHuerfanos(const TAdjuntos &Adjuntos, const QList<TRegistroAdjunto> &Huerfanos);
    // The check's section text, correcting when asked.
    QString ComprobarHuerfanos(const TAdjuntos &Adjuntos, const QVariant &Desde, bool Corregir);
    // "S con T U" items of every series that overlaps others.
    QString ComprobarSeriesSolapadas();

private:
    struct TClaveTabla
    {
        QStringList Campos;
        QStringList Tipos;
    };
    // The key columns of an existing table of the database; empty otherwise.
    TClaveTabla ClaveTabla(const QString &Tabla);
};

extern const TTextosComprobacion TextosSeriesSolapadas;

} // namespace qvn
