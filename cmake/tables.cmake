# island_tables(LIBRARY FOLDER DOTTED_NAME [ASSET_FOLDER] [NAMESPACE namespace])
# Generates the table and code classes of src/LIBRARY/FOLDER/schema into namespace LIBRARY::FOLDER, or the one given
# (a library split off another keeps the other's). The classes of SUBJECT.schema are included as
# "LIBRARY/FOLDER/SUBJECT.schema.h".
function(island_tables library folder dotted)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "NAMESPACE" "")
  set(namespace ${library}::${folder})
  if(arg_NAMESPACE)
    set(namespace ${arg_NAMESPACE})
  endif()
  set(schema_folder ${PROJECT_SOURCE_DIR}/src/${library}/${folder}/schema)
  set(output ${PROJECT_BINARY_DIR}/generated/${library}/${folder})
  file(GLOB_RECURSE schemas CONFIGURE_DEPENDS ${schema_folder}/*.schema)
  list(TRANSFORM schemas REPLACE "^.*/([^./]+)[^/]*$" "${output}/\\1.schema.h" OUTPUT_VARIABLE headers)
  list(REMOVE_DUPLICATES headers)
  add_custom_command(
    OUTPUT ${output}/schema.cpp ${headers}
    COMMAND Python3::Interpreter -B ${PROJECT_SOURCE_DIR}/tools/generate_tables.py ${schema_folder}
            --output ${PROJECT_BINARY_DIR}/generated --include ${library}/${folder} --namespace ${namespace}
            --dotted ${dotted} --asset-folder=${arg_UNPARSED_ARGUMENTS}
    DEPENDS ${schemas} ${PROJECT_SOURCE_DIR}/tools/generate_tables.py ${PROJECT_SOURCE_DIR}/tools/table_schema.py
    COMMENT "Generating the tables of ${library}/${folder}"
    VERBATIM)
  target_sources(${library} PRIVATE ${output}/schema.cpp ${headers})
  set_source_files_properties(${output}/schema.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
