#include "ReglasDocumento.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>

namespace qvn {

TReglasDocumento::TReglasDocumento(TQVNTable *Cabecera_, TQVNTable *Lineas_) : Cabecera(Cabecera_), Lineas(Lineas_)
{}

TField *TReglasDocumento::C(const char *Nombre) const
{
    return Cabecera->FieldByName(QString::fromUtf8(Nombre));
}

TField *TReglasDocumento::L(const char *Nombre) const
{
    return Lineas->FieldByName(QString::fromUtf8(Nombre));
}

bool TReglasDocumento::LineasEnEdicion() const
{
    const TDataSetState estado = Lineas->State();
    return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey;
}

bool TReglasDocumento::ValorEnListaColumna(const QString &CampoSeleccionado) const
{
    const auto lista = ListasColumnas.constFind(CampoSeleccionado);
    if (CampoSeleccionado.isEmpty() || lista == ListasColumnas.cend())
        return true;
    const QString texto = Lineas->FieldByName(CampoSeleccionado)->AsString();
    if (lista->second.contains(texto))
        return true;
    MensajeAviso(QStringLiteral("¡ El valor \"") + texto + QStringLiteral("\" de la columna \"") + lista->first +
                 QStringLiteral("\" no es correcto !"));
    return false;
}

} // namespace qvn
