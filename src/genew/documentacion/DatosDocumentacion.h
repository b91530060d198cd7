// The electronic documentation of a record, without a window: its linked
// documents (DOCUTRON: a file, folder or web page named by a title, or a
// plain note) and its attached files (BLOBTAB), both keyed by the record's
// table name and key text, on the active company's database. Every value is
// bound, never spliced; a missing table is created from the structure file.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qvn {

struct TDocumentoVinculado
{
    QString Nombre;
    QString Ubicacion; // empty for a note
};

struct TDocumentoAdjunto
{
    QString IdObjeto;
    QString Nombre;
    QDateTime FechaCreacion;
    QDateTime HoraCreacion;
    QString TipoObjeto;
};

// Titles of linked documents are cut to this; locations longer than the
// limit are refused before anything is written.
constexpr int LongitudTituloVinculado = 30;
constexpr int LongitudTituloAdjunto = 255;
constexpr int LongitudUbicacion = 255;

// Whether a type or a whole file name ends as the kind does ("Word", "Excel",
// "PowerPoint", "Pdf", "Img", "Audio"), letter case ignored.
bool EsTipoArchivo(const QString &Texto, const QString &Tipo);
// The identifier prefix of an attachment of that type: the first kind it
// matches among Word, Excel, PowerPoint, Pdf and Img; "Archivo" otherwise.
QString PrefijoTipoArchivo(const QString &TipoObjeto);
// The identifier after the last one of its kind: prefix + number (0 when
// the last is none or not a number) + 1, at least four digits.
QString SiguienteIdObjeto(const QString &Prefijo, const QString &UltimoIdObjeto);
// The file name of an attachment (title "." type), made a name that stays in
// its folder: plain titles come back unchanged.
QString NombreArchivoAdjunto(const QString &Nombre, const QString &TipoObjeto);

// The direction of the walk through the documented records of a table.
enum class TMovimientoClave
{
    Primero,
    Anterior,
    Siguiente,
    Ultimo
};

// The documentation of one record. Reads raise sql::SqlError; writes answer
// false on failure (the caller tells the user) and raise nothing.
class TDocumentacionRegistro
{
public:
    TDocumentacionRegistro(const QString &NombreTabla, const QString &ClaveTabla);

    const QString &NombreTabla() const { return nombreTabla_; }
    const QString &ClaveTabla() const { return claveTabla_; }

    // Creates DOCUTRON and BLOBTAB when missing; false when one could not be made.
    static bool TablasDisponibles();

    QList<TDocumentoVinculado> Vinculados() const;
    QList<TDocumentoAdjunto> Adjuntos() const;
    QString DescripcionVinculado(const QString &Nombre) const;
    QString DescripcionAdjunto(const QString &IdObjeto) const;

    bool RegistrarVinculado(const TDocumentoVinculado &Documento, const QString &Descripcion = {});
    bool ActualizarDescripcionVinculado(const QString &Nombre, const QString &Descripcion);
    bool ActualizarDescripcionAdjunto(const QString &IdObjeto, const QString &Descripcion);
    bool EliminarVinculado(const QString &Nombre);
    bool EliminarAdjunto(const QString &IdObjeto);

    // Stores the file under the next identifier of its kind, never replacing
    // a stored one: a clash with a concurrent writer takes the next number.
    // The new row, or nothing (Error then says why) when the file could not
    // be read or the row written.
    std::optional<TDocumentoAdjunto> AgregarAdjunto(const QString &TipoObjeto, const QString &Nombre,
                                                    const QString &PathArchivo, QString &Error);

    // The key of the documented record of the same table the walk reaches
    // (a record with a DOCUTRON or BLOBTAB row, in key text order); nothing
    // when there is none in that direction.
    std::optional<QString> ClaveDocumentada(TMovimientoClave Movimiento) const;

    // The e-mail address of a customer's or supplier's record; empty for
    // any other table.
    QString DireccionCorreoRegistro() const;

private:
    QString nombreTabla_;
    QString claveTabla_;
};

} // namespace qvn
