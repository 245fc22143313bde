# island_tables(LIBRARY FOLDER DOTTED_NAME [ASSET_FOLDER])
# Generates the table and code classes of src/LIBRARY/FOLDER/schema into namespace LIBRARY::FOLDER. The classes of
# SUBJECT.schema are included as "LIBRARY/FOLDER/SUBJECT.schema.h".
function(island_tables library folder dotted)
  set(schema_folder ${PROJECT_SOURCE_DIR}/src/${library}/${folder}/schema)
  set(output ${PROJECT_BINARY_DIR}/generated/${library}/${folder})
  file(GLOB_RECURSE schemas CONFIGURE_DEPENDS ${schema_folder}/*.schema)
  list(TRANSFORM schemas REPLACE "^.*/([^./]+)[^/]*$" "${output}/\\1.schema.h" OUTPUT_VARIABLE headers)
  list(REMOVE_DUPLICATES headers)
  add_custom_command(
    OUTPUT ${output}/schema.cpp ${headers}
    COMMAND Python3::Interpreter -B ${PROJECT_SOURCE_DIR}/tools/generate_tables.py ${schema_folder}
            --output ${PROJECT_BINARY_DIR}/generated --include ${library}/${folder} --dotted ${dotted}
            --asset-folder=${ARGN}
    DEPENDS ${schemas} ${PROJECT_SOURCE_DIR}/tools/generate_tables.py ${PROJECT_SOURCE_DIR}/tools/table_schema.py
    COMMENT "Generating the tables of ${library}/${folder}"
    VERBATIM)
  target_sources(${library} PRIVATE ${output}/schema.cpp ${headers})
  set_source_files_properties(${output}/schema.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
