/*
 * Shows and saves the contacts of a single owner, whose table and key are read when the window is
 * created and then kept in TablaPropietario and ClavePropietario. Those two values give the
 * caption, limit the table to the owner's rows and are written into new rows. A save passes
 * through Table1BeforePostContacto, which takes the lock and gives the number, and then through
 * the after-post handler, which frees the lock. The flag bloqueado_ records whether this window
 * holds it.
 */
#include "Genecont.h"

#include "RegistroMaestros.h"

#include <genew/core/TablasTemporales.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBCtrls.h>

#include <QRegularExpression>
#include <QStyle>
#include <QTimer>

namespace qvn {

// The key declared is CodigoContacto, while the number given at each save goes into another field,
// Codigo, which has no column here. Idioma starts with a single empty value; FormCreateContacto
// replaces its list with the configured languages.
TDeclaracionMaestro DeclaracionContactos()
{
    return TMaestro("fGENECONT", "CONTACTO", "Personas de Contacto")
        .Clave("CodigoContacto")
        .SinContador()
        .Tamano(760, 470)
        .Foto()
        .CorreoElectronico()
        .Columna("CodigoContacto", "Código")
        .Columna("Nombre", "Nombre")
        .Pagina("PaginaGeneral", "General")
        .Columna("RazonSocial", "Razón Social")
        .ColumnasDireccion()
        .Columna("DirecCorreoElectronico", "Correo Electrónico")
        .Columna("DirecPaginaWeb", "Página Web")
        .Columna("Idioma", "Idioma", {.Valores = {QString()}})
        .Columna("Cargo", "Cargo/Ocupación")
        .Columna("Departamento", "Departamento")
        .Pagina("PaginaOtrosDatos", "Otros Datos")
        .Columna("OtrosDatos", "Otros Datos", {.Alto = 300});
}

QString CaptionContactos(const QString &TablaPropietario, const QString &ClavePropietario,
                         const QString &NombrePropietario)
{
    static const QList<QPair<QString, QString>> duenos{{QStringLiteral("CLIENTE"), QStringLiteral("Cliente")},
                                                       {QStringLiteral("PROVEEDR"), QStringLiteral("Proveedor")},
                                                       {QStringLiteral("AGENTE"), QStringLiteral("Agente")},
                                                       {QStringLiteral("TRANSPRT"), QStringLiteral("Transportista")}};
    // A table outside the list keeps its own name: "ALMACEN", "3" and "Norte" give "Personas de
    // Contacto del ALMACEN 3-Norte".
    QString dueno = TablaPropietario;
    for (const auto &[tabla, nombre] : duenos)
        if (tabla == TablaPropietario)
            dueno = nombre;
    return QStringLiteral("Personas de Contacto del ") + dueno + u' ' + ClavePropietario + u'-' + NombrePropietario;
}

TfGENECONT::TfGENECONT(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // Opened modally over its owner's master.
    SetFormStyle(TFormStyle::fsNormal);
    // These handlers take the place of the master's, so each must call the master's own method
    // itself; leaving a call out would drop the common behaviour for that event.
    SetOnCreate([this](TComponent *Sender) { FormCreateContacto(Sender); });
    Table1->SetOnNewRecord([this](TDataSet *DataSet) { Table1NewRecordContacto(DataSet); });
    Table1->SetBeforePost([this](TDataSet *DataSet) { Table1BeforePostContacto(DataSet); });
    // The lock is freed before the master's work after a save, so other workstations do not wait
    // for that work too.
    Table1->SetAfterPost([this](TDataSet *DataSet) {
        LiberarBloqueo();
        Table1AfterPost(DataSet);
    });
    if (TControl *web = ControlCampo(QStringLiteral("DirecPaginaWeb"))) {
        // The field gives up room for a square button and a gap of 2. With a width of 300 and a
        // height of 21 it shrinks to 277, and the button starts 279 from the field's left edge and
        // ends at the old 300.
        web->SetWidth(web->Width() - web->Height() - 2);
        Add<TSpeedButton>(web->Widget()->parentWidget(), QStringLiteral("pbIrA_AbrirPaginaWeb"),
                          TBounds{web->Left() + web->Width() + 2, web->Top(), web->Height(), web->Height()},
                          [this](TSpeedButton &s) {
                              s.SetHint(QStringLiteral("Abrir la Página Web"));
                              s.SetGlyph(Glifo(QStyle::SP_DirLinkIcon));
                              s.SetOnClick([this](TComponent *Sender) { pbIrA_AbrirPaginaWebClick(Sender); });
                          });
    }
}

void TfGENECONT::FormCreateContacto(TComponent *Sender)
{
    // The owner must be known before anything else here, since the name lookup, the caption and
    // the range all use it.
    TablaPropietario = NombreTablaOriginal(PropietarioFicha().Tabla);
    ClavePropietario = PropietarioFicha().Clave;
    // The languages come one to a line, with either line ending, and blank lines are dropped:
    // "ES\r\n\r\nFR" gives two entries.
    if (ModuloDatos)
        if (auto *idioma = dynamic_cast<TDBComboBox *>(ControlCampo(QStringLiteral("Idioma"))))
            idioma->SetItems(ModuloDatos->CampoParamGenerales(QStringLiteral("Idiomas"))
                                 .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts));
    // The common creation runs before the range is set, because the range is applied only to a
    // table that is already open.
    FormCreate(Sender);
    const QVariant nombre =
        ModuloDatos ? ModuloDatos->MirarRegistroSinTabla(TablaPropietario, ClavePropietario, QStringLiteral("Nombre"))
                    : QVariant();
    // If there is no data module or no name is found, the list is empty and value(0) gives an
    // empty name, so the caption ends in the dash.
    SetCaption(CaptionContactos(TablaPropietario, ClavePropietario, nombre.toStringList().value(0)));
    // Both limits are the same pair, which leaves exactly the rows of this table and key.
    if (Table1->Active())
        Table1->SetRange({TablaPropietario, ClavePropietario}, {TablaPropietario, ClavePropietario});
}

void TfGENECONT::Table1NewRecordContacto(TDataSet *DataSet)
{
    // A row without these two values would fall outside the window's range and not appear among
    // the owner's contacts.
    Table1->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(TablaPropietario);
    Table1->FieldByName(QStringLiteral("CodigoTabla"))->SetAsString(ClavePropietario);
    Table1NewRecord(DataSet);
}

// The number comes from the whole table under the lock, held until the save ends.
void TfGENECONT::Table1BeforePostContacto(TDataSet *DataSet)
{
    // The master's checks come before the lock, so a record they reject with an exception never
    // takes it.
    Table1BeforePost(DataSet);
    if (!ModuloDatos)
        return;
    ModuloDatos->LockTableON(QStringLiteral("Nuevo Contacto"));
    // Set once LockTableON has returned: if that call throws, there is nothing to free.
    bloqueado_ = true;
    // A save that fails after this point leaves the lock to the end of the
    // event that saved; one that succeeds frees it at once (AfterPost).
    QTimer::singleShot(0, this, [this] { LiberarBloqueo(); });
    try {
        // The owner is copied into the second pair of fields at each save, so the two pairs cannot
        // differ in a saved row.
        Table1->FieldByName(QStringLiteral("FKeyNombreTabla"))
            ->SetAsString(Table1->FieldByName(QStringLiteral("NombreTabla"))->AsString());
        Table1->FieldByName(QStringLiteral("FKeyClaveRegistro"))
            ->SetAsString(Table1->FieldByName(QStringLiteral("CodigoTabla"))->AsString());
        // The query has no condition on the owner, so numbers run across all contacts. A highest
        // number of 41 gives 42; in an empty table MAX is null, which reads as 0 and gives 1. The
        // read must stay under the lock, or two saves could see the same maximum.
        auto consulta = ModuloDatos->Conexion(ConexionDatabase)
                            ->Conexion()
                            ->Prepare(QStringLiteral("SELECT MAX(Codigo) FROM CONTACTO"), {.oneStatement = true});
        consulta->Execute();
        Table1->FieldByName(QStringLiteral("Codigo"))
            ->SetAsInteger((consulta->Next() ? consulta->Value(0).toInt() : 0) + 1);
    } catch (...) {
        // The lock is freed at once and the error passed on, so that the save does not go ahead
        // without a number.
        LiberarBloqueo();
        throw;
    }
}

// May be called more than once for one save: after a good one the after-post handler frees the
// lock, and the timer then finds the flag down and does nothing.
void TfGENECONT::LiberarBloqueo()
{
    if (bloqueado_ && ModuloDatos)
        ModuloDatos->LockTableOFF();
    bloqueado_ = false;
}

void TfGENECONT::pbIrA_AbrirPaginaWebClick(TComponent *)
{
    TModuloDatos::AbrirPaginaWeb(Table1->FieldByName(QStringLiteral("DirecPaginaWeb"))->AsString());
}

} // namespace qvn
