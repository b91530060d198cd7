// The contact persons of one owner (fGENECONT): the rows of CONTACTO of the
// table and key the owner's master set (PropietarioFicha) before opening the
// window modally. Every save numbers the contact anew under the named lock
// "Nuevo Contacto", so that two workstations never give one number twice;
// the lock is freed when the save ends, whether it succeeded or not.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfGENECONT : public TFormMaestro
{
public:
    TfGENECONT(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    QString TablaPropietario, ClavePropietario;

    void FormCreateContacto(TComponent *Sender);
    void Table1NewRecordContacto(TDataSet *DataSet);
    void Table1BeforePostContacto(TDataSet *DataSet);
    void pbIrA_AbrirPaginaWebClick(TComponent *Sender);

private:
    bool bloqueado_ = false;
    void LiberarBloqueo();
};

// "Personas de Contacto del Cliente 57-" + name, and so for the other owners.
QString CaptionContactos(const QString &TablaPropietario, const QString &ClavePropietario,
                         const QString &NombrePropietario);

} // namespace qvn
