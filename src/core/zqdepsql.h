#pragma once
// The dictionary queries of the dependency walk, shared by the dependency frame of the editors
// and the dependency list of the object list's tools. The texts are kept exactly as the dictionary
// expects them (the runs of blanks included): tests compare them character by character.
//
// The references queries take :OWNER (the owner of the referenced objects), :NAME and :TYPE (the
// referring object and its OBJECT_TYPE text); their columns are OWNER, REFERENCED_NAME,
// REFERENCED_TYPE, TYPE, NAME. A table's indexes come with them as kind INDEX.
// The referenced-by queries take :OWNER, :TABLE_NAME and :TYPE (the referenced object); their
// columns are OWNER, NAME, TYPE.
// The *Dictionary* forms read SYS.DEPENDENCY$ and serve users with the DBA role.

extern const char* const kDependencyDictionarySQL;
extern const char* const kDependencySQL;
extern const char* const kReferencedByDictionarySQL;
extern const char* const kReferencedBySQL;
// Whether a package has a body: :OWNER, :NAME; a row when it has.
extern const char* const kPackageBodySQL;
